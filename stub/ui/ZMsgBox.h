// The stub's message box: a small modal window with a read-only rich-text
// control, a coloured band with the kind's icon, and a row of buttons whose
// captions come from the language block. Every error, notice and question of
// the stub goes through it; it never uses the platform's own message box.
// (The stub's waits are in MessagePump.h.)
//
// The first half of this header is portable (text markup, sizing and layout
// arithmetic, keyboard choice); the Win32 half follows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace stub {

// ---------------------------------------------------------------- markup

// A run of bold characters in the plain text: [start, start + length).
struct BoldRange {
  int start;
  int length;
};

struct MarkedText {
  std::string plain;             // what the text control shows
  std::vector<BoldRange> bold;   // in the order they were found
};

// Interprets the stub's text markup:
//   "\\n" (backslash, backslash, n) and "<P>"  -> CR LF
//   "\\t" (backslash, backslash, t) and "<T>"  -> tab
//   "<B>" ... "</B>"                            -> bold range
// Tags match in any case; "\\n" and "\\t" only in lower case. A leading
// "<<b>" loses its first character. Each "<B>" pairs with the first "</B>"
// of the whole remaining text when that lies at or after it; otherwise no
// range is recorded for it. Leftover "</B>" tags are removed. Nothing else is
// interpreted ("<DRIVE>" stays as it is). Ranges are positions in the plain
// text at the moment they were recorded, so nested tags give shifted ranges.
MarkedText ApplyMarkup(const std::string& text);

// The message text of a box with owner 0: a bold header line (the caption,
// upper-cased when it is one of "Error", "Attention", "Confirm"), an empty
// line, the text and a line break, still in markup form.
// `upper` upper-cases in the system code page.
std::string WithCaptionHeader(const std::string& text, const std::string& caption,
                              const std::function<std::string(const std::string&)>& upper);

// ---------------------------------------------------------------- sizing

// Line height of the message font: height + external leading, plus 1 for
// the face "MS PGothic" (blanks trimmed, any case).
int MessageLineHeight(int fontHeight, int externalLeading, const std::string& face);

struct TextExtent {
  int width;
  int height;
};

// Width and height the text needs before the control reports its own wish:
// each non-empty line (and each empty line followed by more text) counts
// (pixel width / 600 + 1) lines and widens to its pixel width + 10; the width
// is at most 600. An empty text is measured as one blank. Lines end at LF
// (a CR before it belongs to the break). `pixelWidth` measures one line.
TextExtent MeasureMessage(const std::string& plain, int lineHeight,
                          const std::function<int(const std::string&)>& pixelWidth);

// When the text has bold ranges the control is widened until its requested
// height fits the measured height: widths width + 10*i for i = 0..20 are
// tried through `requestedFor` (which sets the control to that width and
// returns the size the control then asks for). Returns the width to keep:
// the first that fits, else the largest width asked for + 10.
int WidenForBold(int width, int measuredHeight,
                 const std::function<TextExtent(int width)>& requestedFor);

// ---------------------------------------------------------------- layout

struct BoxRect {
  int left, top, width, height;
};

struct BoxLayout {
  int windowWidth, windowHeight;
};

// Outer window size for a text control of w x h, given the frame metrics.
BoxLayout LayoutMessageWindow(int w, int h, int frameX, int frameY, int captionHeight);
// Place of the text control of width w and height h in the client area.
BoxRect PlaceMessageText(int clientWidth, int clientHeight, int w, int h);
// Place of button `index` (0 = leftmost) of `count` buttons.
BoxRect PlaceMessageButton(int clientWidth, int clientHeight, int index, int count);

// ---------------------------------------------------------------- keyboard

// Alt + `ch` (`chUpper` is its upper-case form): the leftmost button whose
// caption's second character is either; -1 when none.
int AltCharButton(const std::vector<std::string>& captions, char ch, char chUpper);
// Letter key `letter` ('A'..'Z'): the rightmost button whose caption has that
// letter (any case) right after its "&"; -1 when none.
int LetterButton(const std::vector<std::string>& captions, char letter);
// Focus after a move of +1 or -1 from `current`, wrapping around.
int NextFocus(int current, int delta, int count);

// Kinds of box, their buttons and result codes.
enum class BoxKind { Error, Attention, YesNo, OkCancel };
struct BoxButton {
  int captionItem;  // item of the button-caption list
  int result;       // result code
};
std::vector<BoxButton> ButtonsOf(BoxKind kind);
// Item of "|Error|Attention|Confirm|" that is the kind's default caption.
int DefaultCaptionItem(BoxKind kind);

extern const char kDefaultCaptions[];        // "|Error|Attention|Confirm|"
extern const char kDefaultButtonCaptions[];  // "|&OK|&Cancel|&Yes|&No|..."

// ---------------------------------------------------------------- Win32
#ifdef _WIN32

// Owner values: 0 = the active window, with a caption header; 1 = the active
// window; 2 = like 1 with the close command disabled; other = a window handle.
void ErrorBox(std::intptr_t owner, const std::string& text, const std::string& caption = "",
              int charset = 0, const std::string& buttons = "");
void AttentionBox(std::intptr_t owner, const std::string& text,
                  const std::string& caption = "", int charset = 0,
                  const std::string& buttons = "");
bool ConfirmYesNo(std::intptr_t owner, const std::string& text,
                  const std::string& caption = "", int charset = 0,
                  const std::string& buttons = "");
bool ConfirmOkCancel(std::intptr_t owner, const std::string& text,
                     const std::string& caption = "", int charset = 0,
                     const std::string& buttons = "");

// Message font of every later box; the size is taken only when not 0.
void SetMessageFont(const std::string& face, int points, int charset);

// Registers "QueryCancelAutoPlay"; from then on boxes answer it with 1.
void SuppressAutoPlay();
// The registered message number, 0 before SuppressAutoPlay.
unsigned AutoPlayMessage();

#endif

}  // namespace stub
