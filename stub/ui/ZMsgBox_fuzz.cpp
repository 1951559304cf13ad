// libFuzzer target of the message box's portable half, fed as a box is:
// a message text (from a language block, a downloaded file or a server's
// reply) with its markup, a caption, a button-caption list and a font face,
// measured with a made-up font and laid out; plus the keyboard choice over
// the captions and the inform dialog's address check.
//
// Input: text \x1F caption \x1F button list \x1F face \x1F keys \x1F address
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "StubInformDlg.h"
#include "ZMsgBox.h"

using namespace stub;

namespace {

// A made-up proportional font: every byte is 3..15 pixels wide.
int PixelWidth(const std::string& line) {
  int w = 0;
  for (unsigned char c : line) w += 3 + c % 13;
  return w;
}

std::string Upper(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

std::vector<std::string> Captions(const std::string& list, size_t count) {
  std::vector<std::string> items;
  size_t start = 1;
  for (size_t at; list.size() >= 2 && (at = list.find(list[0], start)) != std::string::npos;
       start = at + 1)
    items.push_back(list.substr(start, at - start));
  items.resize(count);
  return items;
}

void Box(const std::string& textIn, const std::string& caption, const std::string& face,
         bool header) {
  const std::string text = header ? WithCaptionHeader(textIn, caption, Upper) : textIn;
  const MarkedText marked = ApplyMarkup(text);
  fuzz::Check(marked.plain.size() <= text.size(), "markup only shortens the text");
  for (const BoldRange& b : marked.bold)
    fuzz::Check(b.start >= 0 && b.length >= 0 && size_t(b.start) + size_t(b.length) <= text.size(),
                "a bold range lies within the text");

  const int lineHeight = MessageLineHeight(13, 0, face);
  const TextExtent ext = MeasureMessage(marked.plain, lineHeight, PixelWidth);
  // A CR at the very end is taken as a line break, so a text of one CR
  // measures as nothing.
  fuzz::Check(ext.width <= 600 &&
                  (marked.plain == "\r" || (ext.width >= 10 && ext.height >= lineHeight)),
              "the measured text is 10..600 wide and at least one line high");
  int w = ext.width + 10, h = ext.height;
  if (!marked.bold.empty()) {
    // The control wraps the text at its width and asks for that many lines.
    const int total = PixelWidth(marked.plain);
    w = WidenForBold(ext.width, ext.height, [&](int width) {
      const int lines = total / std::max(1, width) + 1;
      return TextExtent{std::min(width, total), lines * lineHeight};
    });
  }
  const BoxLayout layout = LayoutMessageWindow(w, h, 3, 3, 18);
  const int clientWidth = layout.windowWidth - 6, clientHeight = layout.windowHeight - 6 - 18;
  const BoxRect t = PlaceMessageText(clientWidth, clientHeight, w, h);
  fuzz::Check(t.left >= 54 && t.left + t.width <= clientWidth, "the text lies beside the band");
  fuzz::Check(t.top >= 0 && t.height >= h && t.top + t.height <= clientHeight - 29,
              "the whole text lies above the buttons");
  for (int i = 0; i < 2; ++i) {
    const BoxRect b = PlaceMessageButton(clientWidth, clientHeight, i, 2);
    fuzz::Check(b.left >= 0 && b.left + b.width <= clientWidth && b.top + b.height <= clientHeight,
                "the buttons lie in the window");
  }
}

void Keys(const std::string& buttonList, const std::string& keys) {
  for (BoxKind kind : {BoxKind::Error, BoxKind::Attention, BoxKind::YesNo, BoxKind::OkCancel}) {
    const std::vector<BoxButton> buttons = ButtonsOf(kind);
    std::vector<std::string> captions = Captions(buttonList, 8);
    std::vector<std::string> shown;
    for (const BoxButton& b : buttons) shown.push_back(captions[size_t(b.captionItem)]);
    const int count = int(shown.size());
    int focus = 0;
    for (char k : keys) {
      const int alt = AltCharButton(shown, k, char(std::toupper(static_cast<unsigned char>(k))));
      const int letter = LetterButton(shown, k);
      fuzz::Check(alt >= -1 && alt < count && letter >= -1 && letter < count,
                  "a key picks one of the buttons or none");
      focus = NextFocus(focus, (k & 1) ? 1 : -1, count);
      fuzz::Check(focus >= 0 && focus < count, "the focus stays on a button");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> f = fuzz::Fields(data, size, 6);
  Box(f[0], f[1], f[3], size % 2 == 0);
  Keys(f[2], f[4]);
  const std::string& address = f[5];
  if (IsWebAddress(address)) {
    const std::string head = Upper(address.substr(0, 8));
    fuzz::Check((head.compare(0, 7, "HTTP://") == 0 && address.size() > 7) ||
                    (head == "HTTPS://" && address.size() > 8),
                "only http:// and https:// addresses go to the shell");
  }
  return 0;
}
