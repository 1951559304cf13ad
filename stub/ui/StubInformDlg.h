// The inform dialog: a longer plain text (news of a new version) in a
// resizable window with a read-only, scrolling text area and, when a web
// address is given, one button that opens it and closes the window. No
// markup, no icon, and the owner stays enabled.
#pragma once

#include <string>

namespace stub {

// ---------------------------------------------------------------- portable

struct InformRect {
  int x, y, width, height;
};
struct InformLayout {
  InformRect text;
  InformRect button;  // meaningful only with a button
};
// Positions for a client area of `width` × `height`: the text fills it (less
// the 43-pixel button band when there is a button), the 160 × 25 button is
// centred 33 pixels above the bottom.
InformLayout LayoutInform(int width, int height, bool hasButton);

// Face of the text font: "Verdana" for an empty face or exactly "Tahoma",
// otherwise the given face.
std::string InformTextFace(const std::string& face);

// Whether the dialog's address may be handed to the shell: only web
// addresses (http:// or https://, any case). The address comes from a
// downloaded file, and the shell would just as well start a program or open
// a local file for any other text.
bool IsWebAddress(const std::string& address);

// ---------------------------------------------------------------- Win32
}  // namespace stub

#ifdef _WIN32
#include <windows.h>

namespace stub {

// Shows the dialog and returns when it is closed. The address is trimmed;
// with an empty text and an address, only the address is opened. True when
// something was shown or opened: an empty text with an empty or refused
// (not http/https) address gives false, so the news is kept.
bool ShowInformDialog(HWND owner, const std::string& title, const std::string& buttonCaption,
                      const std::string& text, const std::string& webAddress, int width,
                      int height, const std::string& fontFace, int fontSize, int charset);

// What opens an address (default: the shell, normal show state). Tests
// replace it; nullptr restores the default.
typedef void (*InformOpener)(const std::string& address);
void SetInformOpener(InformOpener opener);

}  // namespace stub
#endif
