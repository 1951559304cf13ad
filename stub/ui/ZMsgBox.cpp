#include "ZMsgBox.h"
#include "Text.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace stub {

const char kDefaultCaptions[] = "|Error|Attention|Confirm|";
const char kDefaultButtonCaptions[] = "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|";

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// First position of `tag` (ASCII) in `text`, ignoring the case of ASCII
// letters. Tags are plain ASCII, and upper-casing in a single-byte code page
// never moves a byte, so positions agree with an upper-cased working copy.
size_t FindTag(const std::string& text, const char* tag, size_t from = 0) {
  const size_t n = std::strlen(tag);
  for (size_t i = from; i + n <= text.size(); ++i) {
    size_t k = 0;
    while (k < n && AsciiUpper(text[i + k]) == AsciiUpper(tag[k])) ++k;
    if (k == n) return i;
  }
  return std::string::npos;
}

// One left-to-right pass; the inserted text is not searched again.
void ReplaceAll(std::string& text, const char* what, const char* with, bool anyCase) {
  const size_t n = std::strlen(what);
  std::string out;
  size_t from = 0;
  for (size_t at; (at = anyCase ? FindTag(text, what, from) : text.find(what, from)) !=
                  std::string::npos;
       from = at + n) {
    out.append(text, from, at - from);
    out += with;
  }
  if (from == 0) return;
  out.append(text, from, std::string::npos);
  text.swap(out);
}

bool EndsWithOpenTag(const std::string& s) {
  const size_t n = s.size();
  return n >= 3 && s[n - 3] == '<' && AsciiUpper(s[n - 2]) == 'B' && s[n - 1] == '>';
}

}  // namespace

MarkedText ApplyMarkup(const std::string& text) {
  MarkedText out;
  std::string& s = out.plain;
  s = text;
  ReplaceAll(s, "\\\\n", "\r\n", false);
  ReplaceAll(s, "\\\\t", "\t", false);
  ReplaceAll(s, "<P>", "\r\n", true);
  ReplaceAll(s, "<T>", "\t", true);
  if (s.compare(0, 4, "<<b>") == 0) s.erase(0, 1);

  // Pairs "<B>" with the first "</B>" of the whole text. `from` and
  // `closeFrom` keep the searches near the work: before them there is no
  // opening / closing tag, except one joined by a removal, which can start
  // at most 2 / 3 characters before the removal point.
  size_t from = 0, closeFrom = 0;
  for (;;) {
    const size_t p = FindTag(s, "<B>", from);
    if (p == std::string::npos) break;
    s.erase(p, 3);
    from = p >= 2 ? p - 2 : 0;
    closeFrom = std::min(closeFrom, p >= 3 ? p - 3 : 0);
    const size_t q = FindTag(s, "</B>", closeFrom);
    if (q == std::string::npos || q < p) {
      // No "</B>" at or after this "<B>", and every later "<B>" lies after
      // this one, so no further range can be recorded: remove the remaining
      // opening tags (those that removals join included) in one pass.
      std::string rest;
      rest.reserve(s.size());
      for (char c : s) {
        rest += c;
        if (EndsWithOpenTag(rest)) rest.resize(rest.size() - 3);
      }
      s.swap(rest);
      break;
    }
    s.erase(q, 4);
    out.bold.push_back({static_cast<int>(p), static_cast<int>(q - p)});
    closeFrom = q >= 3 ? q - 3 : 0;
  }
  ReplaceAll(s, "</B>", "", true);
  return out;
}

std::string WithCaptionHeader(const std::string& text, const std::string& caption,
                              const std::function<std::string(const std::string&)>& upper) {
  const bool standard = std::string(kDefaultCaptions).find(caption) != std::string::npos;
  const std::string header = standard ? upper(caption) : caption;
  return "<<b>" + header + "</b><P><P>" + text + "<P>";
}

int MessageLineHeight(int fontHeight, int externalLeading, const std::string& face) {
  size_t b = face.find_first_not_of(" \t"), e = face.find_last_not_of(" \t");
  std::string trimmed = b == std::string::npos ? std::string() : face.substr(b, e - b + 1);
  for (char& c : trimmed) c = AsciiUpper(c);
  return fontHeight + externalLeading + (trimmed == "MS PGOTHIC" ? 1 : 0);
}

TextExtent MeasureMessage(const std::string& plain, int lineHeight,
                          const std::function<int(const std::string&)>& pixelWidth) {
  const std::string text = plain.empty() ? std::string(" ") : plain;
  TextExtent ext{0, 0};
  size_t start = 0;
  for (;;) {
    const size_t lf = text.find('\n', start);
    const bool last = lf == std::string::npos;
    std::string piece = text.substr(start, last ? std::string::npos : lf - start);
    if (!piece.empty() && piece.back() == '\r') piece.pop_back();
    // A break at the very end adds no line: only a last piece that is empty
    // is skipped.
    if (!piece.empty() || !last) {
      const int w = piece.empty() ? 0 : pixelWidth(piece);
      ext.width = std::max(ext.width, w + 10);
      ext.height += (w / 600 + 1) * lineHeight;
    }
    if (last) break;
    start = lf + 1;
  }
  ext.width = std::min(ext.width, 600);
  return ext;
}

int WidenForBold(int width, int measuredHeight,
                 const std::function<TextExtent(int width)>& requestedFor) {
  int largest = 0;
  for (int i = 0; i <= 20; ++i) {
    const TextExtent want = requestedFor(width + 10 * i);
    if (want.height <= measuredHeight) return width + 10 * i;
    largest = std::max(largest, want.width);
  }
  return largest + 10;
}

BoxLayout LayoutMessageWindow(int w, int h, int frameX, int frameY, int captionHeight) {
  const int mx = w < 200 ? 64 : 32;
  const int my = h < 39 ? 45 : 32;
  BoxLayout l;
  l.windowWidth = std::max(360, w + 54 + 2 * mx + 2 * frameX);
  l.windowHeight = h + 36 + 2 * my + 2 * frameY + captionHeight;
  return l;
}

BoxRect PlaceMessageText(int clientWidth, int clientHeight, int w, int h) {
  BoxRect r;
  r.left = 54 + (clientWidth - 54 - w) / 2;  // C++ division truncates toward zero
  r.top = (clientHeight - 36 - h) / 2;
  r.width = w;
  r.height = clientHeight - r.top - 39;
  return r;
}

BoxRect PlaceMessageButton(int clientWidth, int clientHeight, int index, int count) {
  BoxRect r;
  r.width = 70;
  r.height = 23;
  r.top = clientHeight - 29;
  r.left = clientWidth - 80 - 70 * (count - 1 - index);
  return r;
}

int AltCharButton(const std::vector<std::string>& captions, char ch, char chUpper) {
  for (size_t i = 0; i < captions.size(); ++i)
    if (captions[i].size() >= 2 && (captions[i][1] == ch || captions[i][1] == chUpper))
      return static_cast<int>(i);
  return -1;
}

int LetterButton(const std::vector<std::string>& captions, char letter) {
  int found = -1;
  for (size_t i = 0; i < captions.size(); ++i) {
    const size_t amp = captions[i].find('&');
    if (amp != std::string::npos && amp + 1 < captions[i].size() &&
        AsciiUpper(captions[i][amp + 1]) == AsciiUpper(letter))
      found = static_cast<int>(i);
  }
  return found;
}

int NextFocus(int current, int delta, int count) {
  if (count <= 0) return -1;
  return ((current + delta) % count + count) % count;
}

std::vector<BoxButton> ButtonsOf(BoxKind kind) {
  switch (kind) {
    case BoxKind::YesNo: return {{2, 6}, {3, 7}};
    case BoxKind::OkCancel: return {{0, 1}, {1, 2}};
    default: return {{0, 1}};
  }
}

int DefaultCaptionItem(BoxKind kind) {
  switch (kind) {
    case BoxKind::Error: return 0;
    case BoxKind::Attention: return 1;
    default: return 2;
  }
}

}  // namespace stub
