// The inform dialog opened for real, inspected and answered from a second
// thread while the call runs its own message loop.
#include <windows.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "StubInformDlg.h"

namespace stub {

namespace {

// Runs ShowInformDialog for real: each test installs RecordOpen as the opener, so addresses land
// in g_opened instead of being launched. The dialog's modal loop runs on the test thread, while a
// worker thread finds the window by its class, copies what it shows into a Seen, and ends it with
// a posted button click or WM_CLOSE. The fixture clears g_opened before each test and removes the
// opener after, so no test sees another's opens.
std::vector<std::string> g_opened;
void RecordOpen(const std::string& address) { g_opened.push_back(address); }

struct Seen {
  HWND dialog = nullptr;
  std::string title, text, face;
  LONG lineHeight = 0;
  bool hasButton = false;
  RECT button{}, client{}, textRect{};
  bool ownerEnabled = false;
};

// Polls up to 500 times, 20 ms apart (about 10 seconds); on a timeout it returns null, the worker
// then does nothing and the dialog is left open.
HWND WaitDialog() {
  for (int i = 0; i < 500; ++i) {
    if (HWND w = FindWindowA("ZRichEditBox", nullptr)) return w;
    Sleep(20);
  }
  return nullptr;
}

RECT ChildRect(HWND dialog, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  // Turns the child's screen rectangle into the dialog's client coordinates, so it can be compared
  // with GetClientRect; the RECT is passed as its two corner points.
  MapWindowPoints(nullptr, dialog, (POINT*)&r, 2);
  return r;
}

Seen Inspect(HWND dialog) {
  Seen s;
  s.dialog = dialog;
  char buf[256] = "";
  GetWindowTextA(dialog, buf, sizeof buf);
  s.title = buf;
  HWND text = FindWindowExW(dialog, nullptr, L"RichEdit20W", nullptr);
  if (text) {
    int n = GetWindowTextLengthA(text);
    // The buffer needs room for the terminator GetWindowTextA writes, so it gets n + 1 bytes and
    // is trimmed back to n.
    std::string t(n + 1, '\0');
    GetWindowTextA(text, &t[0], n + 1);
    t.resize(n);
    s.text = t;
    CHARFORMATA cf{};
    cf.cbSize = sizeof cf;
    SendMessageA(text, EM_GETCHARFORMAT, 0, (LPARAM)&cf);
    s.face = cf.szFaceName;
    // The distance between the first two lines: the font's cell height.
    POINTL first{}, second{};
    SendMessageA(text, EM_POSFROMCHAR, (WPARAM)&first, 0);
    // EM_LINEINDEX 1 gives the first character of the second line. The result only means something
    // when the text has a second line; the single-line test does not check it.
    SendMessageA(text, EM_POSFROMCHAR, (WPARAM)&second, SendMessageA(text, EM_LINEINDEX, 1, 0));
    s.lineHeight = second.y - first.y;
    s.textRect = ChildRect(dialog, text);
  }
  HWND button = FindWindowExA(dialog, nullptr, "BUTTON", nullptr);
  s.hasButton = button != nullptr;
  if (button) s.button = ChildRect(dialog, button);
  GetClientRect(dialog, &s.client);
  return s;
}

// Runs the dialog on this thread; `act` inspects and ends it from another.
template <class Act>
bool RunDialog(HWND owner, const std::string& text, const std::string& address,
               const std::string& face, Act act) {
  // The worker captures by reference and is joined only after the dialog returns, so `act` and the
  // locals outlive it. It posts rather than sends, so the dialog's own thread handles the message.
  std::thread worker([&] {
    HWND dialog = WaitDialog();
    if (dialog) act(dialog);
  });
  bool result = ShowInformDialog(owner, "New Version", "Download", text, address, 400, 300, face,
                                 8, DEFAULT_CHARSET);
  worker.join();
  return result;
}

class InformDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    g_opened.clear();
    SetInformOpener(RecordOpen);
  }
  void TearDown() override { SetInformOpener(nullptr); }
};

TEST_F(InformDialog, ButtonOpensTheAddressAndCloses) {
  HWND owner = CreateWindowA("STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                             nullptr, nullptr, nullptr, nullptr);
  Seen seen, resized;
  // The address is padded with blanks; the expectation at the end shows it is trimmed before it is
  // opened.
  bool result = RunDialog(owner, "{\\rtf1 Version 2 is out}\r\nline two", "  http://127.0.0.1/news  ",
                          "Tahoma", [&](HWND dialog) {
                            seen = Inspect(dialog);
                            seen.ownerEnabled = IsWindowEnabled(owner);
                            SetWindowPos(dialog, nullptr, 0, 0, 520, 420,
                                         SWP_NOMOVE | SWP_NOZORDER);
                            resized = Inspect(dialog);
                            HWND button = FindWindowExA(dialog, nullptr, "BUTTON", nullptr);
                            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED),
                                         (LPARAM)button);
                          });
  DestroyWindow(owner);
  EXPECT_TRUE(result);
  EXPECT_EQ(seen.title, "New Version");
  // Shown as it stands: an RTF-looking text is not interpreted.
  EXPECT_EQ(seen.text.substr(0, 27), "{\\rtf1 Version 2 is out}\r\nl");
  // Tahoma is requested, but the test expects the control to report Verdana.
  EXPECT_EQ(seen.face, "Verdana");
  // A cell height of 15 pixels; a character height of 15 makes 18-pixel
  // lines in this face.
  EXPECT_GE(seen.lineHeight, 13);
  EXPECT_LE(seen.lineHeight, 16) << "the character height, not the cell height, is 15";
  EXPECT_TRUE(seen.hasButton);
  // The owner stays enabled while the dialog is up.
  EXPECT_TRUE(seen.ownerEnabled);
  // The same offsets must hold before and after the resize, so the button and text follow the
  // client size: the button is 33 above the bottom, and the text ends 10 above it.
  for (const Seen* s : {&seen, &resized}) {
    EXPECT_EQ(s->button.left, (s->client.right - 160) / 2);
    EXPECT_EQ(s->button.top, s->client.bottom - 33);
    EXPECT_EQ(s->textRect.bottom, s->client.bottom - 43);
  }
  EXPECT_GT(resized.client.right, seen.client.right);
  EXPECT_EQ(g_opened, std::vector<std::string>{"http://127.0.0.1/news"});
}

TEST_F(InformDialog, WithoutAddressTheTextFillsTheWindow) {
  Seen seen;
  bool result = RunDialog(nullptr, "Only news", "", "Arial", [&](HWND dialog) {
    seen = Inspect(dialog);
    PostMessageA(dialog, WM_CLOSE, 0, 0);
  });
  EXPECT_TRUE(result);
  EXPECT_FALSE(seen.hasButton);
  EXPECT_EQ(seen.face, "Arial");
  // With no address there is no button, and the text runs from a 3-pixel inset down to the client
  // bottom.
  EXPECT_EQ(seen.textRect.left, 3);
  EXPECT_EQ(seen.textRect.bottom, seen.client.bottom);
  EXPECT_TRUE(g_opened.empty()) << "closing opened the address";
}

TEST_F(InformDialog, EmptyTextOpensOnlyTheAddress) {
  // With empty text, only the address is handled and no window appears. An address of blanks alone
  // gives false and opens nothing.
  EXPECT_TRUE(ShowInformDialog(nullptr, "t", "b", "", "  https://127.0.0.1/x  ", 300, 300, "", 8, 0));
  EXPECT_EQ(g_opened, std::vector<std::string>{"https://127.0.0.1/x"});
  EXPECT_EQ(FindWindowA("ZRichEditBox", nullptr), nullptr);
  EXPECT_FALSE(ShowInformDialog(nullptr, "t", "b", "", "   ", 300, 300, "", 8, 0));
  EXPECT_EQ(g_opened.size(), 1u);
}

// A refused address with no text shows nothing: false, so the news is not
// counted as announced.
TEST_F(InformDialog, AnythingButAWebAddressIsNeverOpened) {
  for (const char* refused : {"C:\\Windows\\System32\\cmd.exe", "file:///C:/x.exe", "http://"})
    EXPECT_FALSE(ShowInformDialog(nullptr, "t", "b", "", refused, 300, 300, "", 8, 0)) << refused;
  // With text, the dialog still shows and returns true, but the button opens nothing.
  bool result = RunDialog(nullptr, "news", "file:///C:/x.exe", "", [&](HWND dialog) {
    HWND button = FindWindowExA(dialog, nullptr, "BUTTON", nullptr);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), (LPARAM)button);
  });
  EXPECT_TRUE(result);
  EXPECT_TRUE(g_opened.empty());
}

}  // namespace

}  // namespace stub
