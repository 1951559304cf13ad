// Message boxes opened by this program and worked from a second thread the
// way a user would: read back (text, bold characters, buttons), answered by
// keyboard and mouse. The box runs its own loop on the test's main thread.
//
// Tests named Ru* run under a Russian locale (code page 1251), the others
// under an English one (see CMakeLists.txt).
#include <windows.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Driver.h"
#include "MessagePump.h"
#include "PathsAndArgs.h"
#include "SystemInfo_win.h"
#include "ZMsgBox.h"

namespace stub {

namespace {

// ---------------------------------------------------------------- reading

HWND FindBox(DWORD limitMs) {
  // Polls every 20 ms for a visible window of the box's class that belongs to this process. The
  // box is created hidden and shown only once its text and buttons are in place, so a window found
  // here is ready to read. Returns null once `limitMs` has passed.
  const DWORD pid = GetCurrentProcessId();
  for (DWORD waited = 0; waited < limitMs; waited += 20) {
    HWND w = nullptr;
    // Each call resumes after the previous match, so every top-level window of the class is
    // visited; windows of other processes are passed over by the process check.
    while ((w = FindWindowExA(nullptr, w, "ZMsgBox", nullptr)) != nullptr) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == pid && IsWindowVisible(w)) return w;
    }
    // Only the sleeps are counted, so the real wait can run somewhat past `limitMs`.
    Sleep(20);
  }
  return nullptr;
}

// The box creates its text control with the wide rich-edit class, so that class name finds it.
// Null when the control could not be created.
HWND TextControl(HWND box) { return FindWindowExW(box, nullptr, L"RichEdit20W", nullptr); }

// Every child of the button class, ordered by the left edge of its screen rectangle. Index 0 is
// therefore the leftmost button, which is also the first one the box made.
std::vector<HWND> Buttons(HWND box) {
  std::vector<HWND> out;
  HWND b = nullptr;
  while ((b = FindWindowExA(box, b, "Button", nullptr)) != nullptr) out.push_back(b);
  // Left to right.
  std::sort(out.begin(), out.end(), [](HWND a, HWND c) {
    RECT ra, rc;
    GetWindowRect(a, &ra);
    GetWindowRect(c, &rc);
    return ra.left < rc.left;
  });
  return out;
}

// Reads through the ANSI call, so the bytes come back in the thread's code page, which matches the
// box's texts only under the matching locale. At most 4095 bytes are read; longer text is cut.
std::string TextOf(HWND wnd) {
  char buf[4096] = {};
  GetWindowTextA(wnd, buf, sizeof buf);
  return buf;
}

// Whether character `i` of the text control is bold (EM_GETCHARFORMAT).
bool BoldAt(HWND edit, int i) {
  // The one-character selection makes EM_GETCHARFORMAT report that character alone. It also moves
  // the control's selection, which the box only sets while it builds the control.
  CHARRANGE cr = {i, i + 1};
  SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  CHARFORMATW cf = {};
  cf.cbSize = sizeof cf;
  SendMessageW(edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  return (cf.dwMask & CFM_BOLD) && (cf.dwEffects & CFE_BOLD);
}

// The characters of `text`, the control's text as read, that are bold; a
// non-bold character between bold ones shows as "|". Line breaks have no
// glyph (the control reports the format of the text before them), so they
// are skipped.
template <class Text>
Text BoldCharsOf(HWND edit, const Text& text) {
  // Walks the text as read, so `i` counts elements of `Text`. The ANSI form therefore matches the
  // control's own positions only for single-byte texts; the wide form is used for the others.
  Text out;
  bool lastBold = false;
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    if (text[i] == '\r' || text[i] == '\n') continue;
    const bool bold = BoldAt(edit, i);
    if (bold) {
      // Opens a new group with "|" only after something is already collected. Example: bold "one"
      // and "three" with " two " between them gives "one|three".
      if (!lastBold && !out.empty()) out += '|';
      out += text[i];
    }
    lastBold = bold;
  }
  return out;
}

// The byte form, for tests that run under the code page of their texts.
std::string BoldChars(HWND edit) { return BoldCharsOf(edit, TextOf(edit)); }

// Focus is kept per thread, and these helpers run on the worker thread, so the focus is read from
// the box's thread. Null when that thread has no focused window.
HWND FocusOf(HWND box) {
  GUITHREADINFO gi = {};
  gi.cbSize = sizeof gi;
  GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &gi);
  return gi.hwndFocus;
}

// Posts to the focused button, where a real key would arrive. The box's loop applies its keyboard
// rules to every message of its thread, so the button's own handling never sees keys those rules
// use up. The key-up lParam has the previous-state and transition bits set; the sleep gives the
// loop time to act.
void Key(HWND box, WPARAM vk) {
  HWND target = FocusOf(box);
  PostMessageA(target ? target : box, WM_KEYDOWN, vk, 1);
  PostMessageA(target ? target : box, WM_KEYUP, vk, 0xC0000001);
  Sleep(80);
}

// Bit 29 is the context code, which marks Alt as held. The box converts the UTF-16 character to
// its own code page before it matches the captions.
void AltChar(HWND box, wchar_t ch) {
  HWND target = FocusOf(box);
  PostMessageW(target ? target : box, WM_SYSCHAR, ch, 1 << 29);
  Sleep(80);
}

// (30, 10) lies inside a 70 by 23 button. On the release the button sends BN_CLICKED to the box,
// which closes with the button's result.
void ClickMouse(HWND button) {
  PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 10));
  PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(30, 10));
  Sleep(80);
}

// The wait lets messages already posted be handled first; a destroyed box fails IsWindow.
bool StillOpen(HWND box) {
  Sleep(150);
  return IsWindow(box) && IsWindowVisible(box);
}

// Opens a box through `open` on this thread while `work` runs on a second
// thread with the box's window (null when none appeared in time). A box
// left open by a failed check is closed by its first button.
template <typename Open>
auto WithBox(Open open, const std::function<void(HWND)>& work) -> decltype(open()) {
  // An ASSERT failing inside `work` only leaves that lambda, so the clean-up below still runs.
  // Clicking the first button ends the box, so `open()` returns and the join cannot hang on a box
  // left open. SendMessageA blocks until the box's thread has handled the click; the lParam
  // carries the button handle, which is how the box finds which button was pressed.
  std::thread worker([&] {
    HWND box = FindBox(5000);
    if (box) Sleep(100);  // let it paint, for the screenshots
    work(box);
    if (box && IsWindow(box)) {
      std::vector<HWND> b = Buttons(box);
      if (!b.empty()) SendMessageA(box, WM_COMMAND, BN_CLICKED << 16, (LPARAM)b[0]);
    }
  });
  // The box has to run on this thread: its window and modal loop belong to the thread that calls
  // `open`.
  auto result = open();
  worker.join();
  return result;
}

// What a user sees: the window title, the control's text, its bold characters as BoldChars gives
// them, and the button captions from left to right.
struct Shown {
  std::string title, plain, bold;
  std::vector<std::string> buttons;
};

// A null box gives an empty Shown, so the checks after WithBox fail on their own values instead of
// crashing.
Shown Read(HWND box) {
  Shown s;
  if (!box) return s;
  s.title = TextOf(box);
  HWND edit = TextControl(box);
  s.plain = edit ? TextOf(edit) : "";
  s.bold = edit ? BoldChars(edit) : "";
  for (HWND b : Buttons(box)) s.buttons.push_back(TextOf(b));
  return s;
}

// ---------------------------------------------------------------- English

TEST(MsgBox, ErrorWithHeaderOwnerZero) {
  // Owner 0 adds the header: the default Error caption, upper-cased and bold, then a blank line,
  // the text and a final break.
  Shown s;
  WithBox([] { ErrorBox(0, "Disk full", ""); return 0; },
          [&](HWND box) {
            ASSERT_NE(nullptr, box);
            s = Read(box);
            kv::Screenshot("msgbox-error-en");
            ClickMouse(Buttons(box)[0]);
            EXPECT_FALSE(StillOpen(box));
          });
  EXPECT_EQ("Error", s.title);
  EXPECT_EQ("ERROR\r\n\r\nDisk full\r\n", s.plain);
  EXPECT_EQ("ERROR", s.bold);
  EXPECT_EQ(std::vector<std::string>{"&OK"}, s.buttons);
}

// Owner 1 adds no header, so the text shows as given, and the window title is the caption passed
// in. In the last case the C literal holds two backslashes before "n", which the markup turns into
// a line break; "<T>" becomes a tab and "<DRIVE>" is kept.
TEST(MsgBox, MarkupShownAsPlainTextWithBold) {
  struct Case {
    const char* text;
    const char* plain;
    const char* bold;
  } const cases[] = {
      {"a<b>b</b>c<P>d", "abc\r\nd", "b"},
      {"</b>x<b>y", "xy", ""},
      {"<B>x", "x", ""},
      {"<b>one</b> two <B>three</B><T>and \\\\n<DRIVE>", "one two three\tand \r\n<DRIVE>",
       "one|three"},
  };
  for (const Case& c : cases) {
    Shown s;
    WithBox([&] { AttentionBox(1, c.text, "Note"); return 0; },
            [&](HWND box) {
              ASSERT_NE(nullptr, box);
              s = Read(box);
              Key(box, VK_RETURN);
            });
    EXPECT_EQ(c.plain, s.plain) << c.text;
    EXPECT_EQ(c.bold, s.bold) << c.text;
    EXPECT_EQ("Note", s.title);
  }
}

// Yes is the left button and gives the true result. Tab twice goes Yes, No, Yes; Left from Yes
// wraps to No. Escape is used up without effect, so the keys after it still decide. Each case also
// checks that the box closed.
TEST(MsgBox, YesNoByKeyboard) {
  struct Case {
    const char* name;
    std::vector<WPARAM> keys;
    bool want;
  } const cases[] = {
      {"Right, Enter", {VK_RIGHT, VK_RETURN}, false},
      {"Enter on the first", {VK_RETURN}, true},
      {"Y", {'Y'}, true},
      {"N", {'N'}, false},
      {"Tab wraps", {VK_TAB, VK_TAB, VK_RETURN}, true},
      {"Left wraps", {VK_LEFT, VK_RETURN}, false},
      {"Down, Up", {VK_DOWN, VK_UP, VK_RETURN}, true},
      {"Escape ignored", {VK_ESCAPE, VK_RIGHT, VK_RETURN}, false},
  };
  for (const Case& c : cases) {
    bool open = false;
    const bool got = WithBox([] { return ConfirmYesNo(1, "Continue?"); },
                             [&](HWND box) {
                               ASSERT_NE(nullptr, box);
                               for (WPARAM k : c.keys) Key(box, k);
                               open = StillOpen(box);
                             });
    EXPECT_EQ(c.want, got) << c.name;
    EXPECT_FALSE(open) << c.name;
  }
}

// The box restyles every button on each focus move, so exactly the focused one has the default
// style. The mask keeps the button-type bits of the style.
TEST(MsgBox, DefaultLookFollowsFocus) {
  WithBox([] { return ConfirmYesNo(1, "x"); },
          [&](HWND box) {
            ASSERT_NE(nullptr, box);
            std::vector<HWND> b = Buttons(box);
            ASSERT_EQ(2u, b.size());
            EXPECT_EQ(b[0], FocusOf(box));
            EXPECT_EQ(BS_DEFPUSHBUTTON, GetWindowLongA(b[0], GWL_STYLE) & 0xF);
            Key(box, VK_RIGHT);
            EXPECT_EQ(b[1], FocusOf(box));
            EXPECT_EQ(BS_DEFPUSHBUTTON, GetWindowLongA(b[1], GWL_STYLE) & 0xF);
            EXPECT_EQ(BS_PUSHBUTTON, GetWindowLongA(b[0], GWL_STYLE) & 0xF);
            Key(box, VK_RETURN);
          });
}

// With this list the two buttons read "&Rerun" (Yes) and "&Retry" (No). A plain R takes the
// rightmost match, No, giving false; Alt+r takes the leftmost, Yes, giving true.
TEST(MsgBox, LetterChoosesRightmostAltChoosesLeftmost) {
  // Yes and No captions are items 2 and 3 of the list.
  const std::string captions = "|&OK|&Cancel|&Rerun|&Retry|";
  EXPECT_FALSE(WithBox([&] { return ConfirmYesNo(1, "x", "", 0, captions); },
                       [&](HWND box) { Key(box, 'R'); }));
  EXPECT_TRUE(WithBox([&] { return ConfirmYesNo(1, "x", "", 0, captions); },
                      [&](HWND box) { AltChar(box, L'r'); }));
  // A letter that no caption holds does nothing.
  EXPECT_TRUE(WithBox([&] { return ConfirmYesNo(1, "x", "", 0, captions); },
                      [&](HWND box) {
                        // LetterButton finds no caption, the key is not used up and the box stays;
                        // Enter then chooses the focused first button.
                        Key(box, 'Q');
                        EXPECT_TRUE(StillOpen(box));
                        Key(box, VK_RETURN);
                      }));
}

// Cancel, the right button, has result 2, which ConfirmOkCancel turns into false; OK has result 1.
// Without a caption given, the title is the default caption for this kind.
TEST(MsgBox, OkCancelByMouse) {
  EXPECT_FALSE(WithBox([] { return ConfirmOkCancel(1, "x"); },
                       [&](HWND box) { ClickMouse(Buttons(box)[1]); }));
  Shown s;
  EXPECT_TRUE(WithBox([] { return ConfirmOkCancel(1, "x"); },
                      [&](HWND box) {
                        s = Read(box);
                        ClickMouse(Buttons(box)[0]);
                      }));
  EXPECT_EQ((std::vector<std::string>{"&OK", "&Cancel"}), s.buttons);
  EXPECT_EQ("Confirm", s.title);
}

// With owner 1, SC_CLOSE reaches the default handling, which sends WM_CLOSE, and the box closes
// with result 0, giving false. With owner 2, the Close item is greyed and both SC_CLOSE and
// WM_CLOSE are swallowed, so the box stays until a button is pressed.
TEST(MsgBox, CloseBoxGivesFalseUnlessOwnerTwo) {
  EXPECT_FALSE(WithBox([] { return ConfirmYesNo(1, "x"); },
                       [&](HWND box) {
                         HMENU menu = GetSystemMenu(box, FALSE);
                         EXPECT_EQ(0u, GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
                         PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
                         EXPECT_FALSE(StillOpen(box));
                       }));
  bool stayed = false;
  EXPECT_TRUE(WithBox([] { return ConfirmYesNo(2, "x"); },
                      [&](HWND box) {
                        HMENU menu = GetSystemMenu(box, FALSE);
                        EXPECT_NE(0u, GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
                        PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
                        PostMessageA(box, WM_CLOSE, 0, 0);
                        stayed = StillOpen(box);
                        ClickMouse(Buttons(box)[0]);
                      }));
  EXPECT_TRUE(stayed);
}

// Text as wide as `pixels` or a little wider in the default message font.
std::string LineOfPixels(int pixels) {
  // Builds the same font the box uses by default (Tahoma, 8 points, negative height for a
  // character height) and grows the text until it is at least `pixels` wide. Every sixth character
  // is a space, at positions 5, 11, 17 and so on, so the control has places to wrap.
  HDC dc = GetDC(nullptr);
  const int height = -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
  HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                           FF_SWISS, "Tahoma");
  HGDIOBJ old = SelectObject(dc, font);
  std::string text;
  SIZE sz = {0, 0};
  while (sz.cx < pixels) {
    text += text.size() % 6 == 5 ? ' ' : 'x';
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &sz);
  }
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return text;
}

// MeasureMessage caps a 1000-pixel line at 600 pixels and counts two lines. The control is created
// 10 pixels wider than the measure, so it is 610 wide. Its left edge must clear the 54-pixel band
// the box paints.
TEST(MsgBox, ThousandPixelLineGivesTwoLinesSixHundredTenWide) {
  const std::string line = LineOfPixels(1000);
  WithBox([&] { AttentionBox(1, line); return 0; },
          [&](HWND box) {
            ASSERT_NE(nullptr, box);
            HWND edit = TextControl(box);
            ASSERT_NE(nullptr, edit);
            RECT rc;
            GetWindowRect(edit, &rc);
            EXPECT_EQ(610, rc.right - rc.left);
            EXPECT_EQ(2, SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
            // The text control sits right of the band, inside the window.
            RECT client;
            GetClientRect(box, &client);
            POINT p = {rc.left, rc.top};
            ScreenToClient(box, &p);
            EXPECT_GE(p.x, 54);
            EXPECT_LE(p.x + 610, client.right);
            Key(box, VK_RETURN);
          });
}

// A two-character text gives the 360-pixel minimum width. The single button sits 80 pixels from
// the right and 29 from the bottom of the client area. The pixel probes hit the band at (5, 5),
// the window colour at the top right, and the button-face row along the bottom.
TEST(MsgBox, ShortTextLayout) {
  WithBox([&] { AttentionBox(1, "Hi"); return 0; },
          [&](HWND box) {
            ASSERT_NE(nullptr, box);
            RECT win, client;
            GetWindowRect(box, &win);
            GetClientRect(box, &client);
            EXPECT_EQ(360, win.right - win.left);  // the minimum width
            std::vector<HWND> b = Buttons(box);
            ASSERT_EQ(1u, b.size());
            RECT br;
            GetWindowRect(b[0], &br);
            POINT p = {br.left, br.top};
            ScreenToClient(box, &p);
            EXPECT_EQ(client.right - 80, p.x);
            EXPECT_EQ(client.bottom - 29, p.y);
            EXPECT_EQ(70, br.right - br.left);
            EXPECT_EQ(23, br.bottom - br.top);
            // The band left of the text, the window colour behind the text,
            // button-face only in the bottom row.
            HDC dc = GetDC(box);
            EXPECT_EQ(RGB(0, 78, 152), GetPixel(dc, 5, 5));
            EXPECT_EQ(GetSysColor(COLOR_WINDOW), GetPixel(dc, client.right - 5, 5));
            EXPECT_EQ(GetSysColor(COLOR_BTNFACE), GetPixel(dc, 5, client.bottom - 5));
            ReleaseDC(box, dc);
            HWND text = FindWindowExW(box, nullptr, L"RichEdit20W", nullptr);
            ASSERT_NE(nullptr, text);
            RECT tr;
            GetClientRect(text, &tr);
            HDC tdc = GetDC(text);
            EXPECT_EQ(GetSysColor(COLOR_WINDOW), GetPixel(tdc, tr.right - 2, tr.bottom - 2));
            ReleaseDC(text, tdc);
            Key(box, VK_RETURN);
          });
}

// Charsets 177 and 178 turn on right-to-left reading in both the box and its text, and the box
// aligns the paragraphs right; 204 leaves all of them off.
TEST(MsgBox, RightToLeftForHebrewAndArabic) {
  for (int charset : {177, 178, 204}) {
    const bool rtl = charset != 204;
    WithBox([&] { AttentionBox(1, "abc", "", charset); return 0; },
            [&](HWND box) {
              ASSERT_NE(nullptr, box);
              HWND edit = TextControl(box);
              ASSERT_NE(nullptr, edit);
              const LONG ex = GetWindowLongA(edit, GWL_EXSTYLE);
              EXPECT_EQ(rtl, (ex & WS_EX_RTLREADING) != 0) << charset;
              EXPECT_EQ(rtl, (ex & WS_EX_RIGHT) != 0) << charset;
              EXPECT_EQ(rtl, (GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0);
              PARAFORMAT pf = {};
              pf.cbSize = sizeof pf;
              SendMessageA(edit, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
              EXPECT_EQ(rtl, pf.wAlignment == PFA_RIGHT) << charset;
              Key(box, VK_RETURN);
            });
  }
}

// A small window of the test's own that plays the stub's main window.
HWND MakeMainWindow() {
  // A second call cannot register the class again, but the class from the first call stays
  // registered, so the window is still made. The short pump lets the activation messages through
  // before the test reads the active window.
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "MsgBoxTestMain";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, wc.lpszClassName, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10,
                           10, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
  SetActiveWindow(w);
  SetForegroundWindow(w);
  WaitPumping(50);
  return w;
}

// Owner 1, like any value below 3, makes the active window the owner; any other value is used as
// the owner handle itself. Either way the active window is disabled while the box is open, then
// enabled and made active again when it closes.
TEST(MsgBox, ModalToTheActiveWindowAndGivesItBack) {
  HWND main = MakeMainWindow();
  ASSERT_EQ(main, GetActiveWindow());
  for (std::intptr_t owner : {std::intptr_t(1), reinterpret_cast<std::intptr_t>(main)}) {
    bool disabled = false;
    HWND ownerSeen = nullptr;
    WithBox([&] { AttentionBox(owner, "x"); return 0; },
            [&](HWND box) {
              ASSERT_NE(nullptr, box);
              disabled = !IsWindowEnabled(main);
              ownerSeen = GetWindow(box, GW_OWNER);
              Key(box, VK_RETURN);
            });
    EXPECT_TRUE(disabled);
    EXPECT_EQ(main, ownerSeen);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(main, GetActiveWindow());
  }
  DestroyWindow(main);
}

// The box's loop dispatches every message of the thread, so the main window's 20 ms timer keeps
// firing through the 300 ms the box stays open. The counter is static because only a lambda
// without captures converts to a timer callback.
TEST(MsgBox, OtherWindowsKeepRunningWhileOpen) {
  HWND main = MakeMainWindow();
  static int ticks = 0;
  ticks = 0;
  SetTimer(main, 1, 20, [](HWND, UINT, UINT_PTR, DWORD) { ++ticks; });
  WithBox([] { AttentionBox(1, "x"); return 0; },
          [&](HWND box) {
            Sleep(300);
            Key(box, VK_RETURN);
          });
  KillTimer(main, 1);
  EXPECT_GT(ticks, 3);
  DestroyWindow(main);
}

// Expects no earlier test in this process to have called SuppressAutoPlay. Registering the same
// name again returns the same message, and the box answers it with 1.
TEST(MsgBox, AutoPlayAnsweredOnceSuppressed) {
  EXPECT_EQ(0u, AutoPlayMessage());
  SuppressAutoPlay();
  const UINT msg = RegisterWindowMessageA("QueryCancelAutoPlay");
  EXPECT_EQ(msg, AutoPlayMessage());
  LRESULT answer = 0;
  WithBox([] { AttentionBox(1, "Insert disk 2"); return 0; },
          [&](HWND box) {
            answer = SendMessageA(box, msg, 0, 0);
            Key(box, VK_RETURN);
          });
  EXPECT_EQ(1, answer);
}

// The quit request ends the box's loop, which closes the box with result 0. The request is put
// back on the thread's queue, where it is found here with its exit code.
TEST(MsgBox, QuitRequestSurvivesTheBox) {
  WithBox([] { AttentionBox(1, "x"); return 0; },
          [&](HWND box) {
            PostThreadMessageA(GetWindowThreadProcessId(box, nullptr), WM_QUIT, 7, 0);
            EXPECT_FALSE(StillOpen(box));
          });
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(7u, m.wParam);
}

// With the developer switch on, the question about storing an entry moves
// 150 pixels right and down; other texts stay centred.
TEST(MsgBox, DeveloperOffsetForTheStoreQuestion) {
  // Each box is placed afresh, and its window rectangle is read while it is still open. The same
  // call that moved the box leaves `rc` zero if no box appeared.
  const std::string question = "Do you want to store the new Entry in the list?";
  auto placeOf = [](const std::string& text) {
    RECT rc = {};
    WithBox([&] { AttentionBox(1, text); return 0; },
            [&](HWND box) {
              if (box) GetWindowRect(box, &rc);
              Key(box, VK_RETURN);
            });
    return rc;
  };
  // With the environment read through this function, developer mode is on. ResetDeveloperMode
  // drops the earlier decision, so the next box reads the environment again.
  SetEnvReader([](const char* name) -> const char* {
    return std::string(name) == "DVX" ? "746" : nullptr;
  });
  ResetDeveloperMode();
  const RECT moved = placeOf(question);
  const RECT plain = placeOf("Do you want to store the new entry in the list?");
  // Restoring the reader and resetting again keeps later tests in normal mode.
  SetEnvReader(nullptr);
  ResetDeveloperMode();
  const RECT normal = placeOf(question);
  EXPECT_EQ(normal.left + 150, moved.left);
  EXPECT_EQ(normal.top + 150, moved.top);
  EXPECT_EQ(normal.left, plain.left);  // the test is case-sensitive
}

// Damaged texts and caption lists still give a box that opens, shows what
// it can and answers.
TEST(MsgBox, HostileTextsAndCaptionLists) {
  // Every third piece holds a stray closing tag and a "<<b>" that turns into a new tag once
  // removed; the others are plain bold pairs.
  std::string soup;
  for (int i = 0; i < 3000; ++i) soup += i % 3 ? "<b>x</B>" : "</b><<b>b>y<P>";
  struct Case {
    const char* name;
    std::string text, buttons;
    size_t wantButtons;
    const char* wantPlain;  // nullptr: not checked
    const char* wantFirstButton;
  } const cases[] = {
      {"tag soup", soup, "", 2, nullptr, "&Yes"},
      // The control takes a C string: the text ends at the NUL.
      {"embedded NUL", std::string("before\0after", 12), "", 2, "before", "&Yes"},
      {"empty text", "", "", 2, "", "&Yes"},
      {"list too short", "x", "|&OK|", 2, "x", ""},
      {"not a list", "x", "Q", 2, "x", ""},
  };
  // Every case still shows two buttons, and Enter chooses the first, which is Yes. A list lacking
  // items 2 and 3, or one too short to be a list, yields empty captions. The embedded-NUL text
  // stops at the NUL because the control is given a C string.
  for (const Case& c : cases) {
    Shown s;
    const bool got = WithBox([&] { return ConfirmYesNo(1, c.text, "", 0, c.buttons); },
                             [&](HWND box) {
                               ASSERT_NE(nullptr, box) << c.name;
                               s = Read(box);
                               Key(box, VK_RETURN);
                             });
    EXPECT_TRUE(got) << c.name;
    ASSERT_EQ(c.wantButtons, s.buttons.size()) << c.name;
    EXPECT_EQ(c.wantFirstButton, s.buttons[0]) << c.name;
    if (c.wantPlain) {
      EXPECT_EQ(c.wantPlain, s.plain) << c.name;
    }
  }
}

// The message font applies to every later box (text and buttons); a size of
// 0 keeps the size set before.
TEST(MsgBox, SetMessageFontForLaterBoxes) {
  // Reads back the font a window was given through WM_GETFONT.
  auto fontOf = [](HWND wnd) {
    LOGFONTA lf = {};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(wnd, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    return lf;
  };
  struct Case {
    const char* face;
    int points, charset, wantPoints;
  } const cases[] = {{"Verdana", 20, 204, 20}, {"Arial", 0, 0, 20}, {"Tahoma", 8, 1, 8}};
  // The cases run in order: "Arial" with 0 points keeps the 20 set by the case before. The last
  // case sets Tahoma, 8 points and charset 1, which is DEFAULT_CHARSET, the state later boxes
  // start from.
  for (const Case& c : cases) {
    SetMessageFont(c.face, c.points, c.charset);
    LOGFONTA button = {};
    WithBox([] { AttentionBox(1, "x"); return 0; },
            [&](HWND box) {
              ASSERT_NE(nullptr, box);
              button = fontOf(Buttons(box)[0]);
              Key(box, VK_RETURN);
            });
    EXPECT_STREQ(c.face, button.lfFaceName);
    EXPECT_EQ(-PointsToPixels(c.wantPoints), button.lfHeight) << c.face;
    EXPECT_EQ(c.charset, button.lfCharSet) << c.face;
    EXPECT_EQ(FW_NORMAL, button.lfWeight);
  }
}

// Owner 0 adds the header; Y chooses the rightmost caption with Y after its '&', which is Yes,
// giving true.
TEST(MsgBox, QuestionScreenshotEnglish) {
  EXPECT_TRUE(WithBox([] { return ConfirmYesNo(0, "Do you want to <b>continue</b>?"); },
                      [&](HWND box) {
                        ASSERT_NE(nullptr, box);
                        EXPECT_TRUE(kv::Screenshot("msgbox-question-en"));
                        Key(box, 'Y');
                      }));
}

// ---------------------------------------------------------------- Russian
// Texts in code page 1251.
const char kRuError[] = "\xCE\xF8\xE8\xE1\xEA\xE0";  // "Ошибка"
// A caption list in the same "|item|" form as the default one. ErrorBox shows its item 0; YesNo
// boxes show items 2 and 3.
const char kRuButtons[] =
    "|&\xCE\xCA|\xCE&\xF2\xEC\xE5\xED\xE0|&\xC4\xE0|&\xCD\xE5\xF2|&\xCF\xF0\xE5\xF0\xE2\xE0\xF2"
    "\xFC|\xCF\xEE&\xE2\xF2\xEE\xF0\xE8\xF2\xFC|\xCF&\xF0\xEE\xEF\xF3\xF1\xF2\xE8\xF2\xFC|";

// Under the Russian locale the ANSI reads return the bytes as written. The upper-cased header
// equals the caption itself, so the title, the header and the bold text all compare equal to
// kRuError.
TEST(RuMsgBox, RussianCaptionHeaderUnchanged) {
  Shown s;
  WithBox([] { ErrorBox(0, "\xD4\xE0\xE9\xEB", kRuError, 204, kRuButtons); return 0; },
          [&](HWND box) {
            ASSERT_NE(nullptr, box);
            s = Read(box);
            EXPECT_TRUE(kv::Screenshot("msgbox-error-ru"));
            Key(box, VK_RETURN);
          });
  EXPECT_EQ(kRuError, s.title);
  EXPECT_EQ(std::string(kRuError) + "\r\n\r\n\xD4\xE0\xE9\xEB\r\n", s.plain);
  EXPECT_EQ(kRuError, s.bold);
  EXPECT_EQ(std::vector<std::string>{"&\xCE\xCA"}, s.buttons);
}

// The first two characters choose the left button (true), the last two the right one (false). Alt
// matches both the typed form and its upper-case form. Before that, every Latin letter is posted
// and ignored: in these captions the byte after each '&' lies outside 'A'..'Z'.
TEST(RuMsgBox, CyrillicCaptionsByAltNotByLatinLetters) {
  struct Case {
    wchar_t ch;
    bool want;
  } const cases[] = {{L'\x0414', true}, {L'\x0434', true}, {L'\x041D', false}, {L'\x043D', false}};
  for (const Case& c : cases) {
    bool openAfterLetters = false;
    const bool got =
        WithBox([] { return ConfirmYesNo(1, "?", "", 204, kRuButtons); },
                [&](HWND box) {
                  ASSERT_NE(nullptr, box);
                  for (WPARAM k = 'A'; k <= 'Z'; ++k) {
                    HWND target = FocusOf(box);
                    PostMessageA(target ? target : box, WM_KEYDOWN, k, 1);
                  }
                  openAfterLetters = StillOpen(box);
                  AltChar(box, c.ch);
                  EXPECT_FALSE(StillOpen(box));
                });
    EXPECT_TRUE(openAfterLetters) << int(c.ch);
    EXPECT_EQ(c.want, got) << int(c.ch);
  }
}

// Owner 0 puts the given caption on top as the header. Right then Enter chooses the right button,
// giving false.
TEST(RuMsgBox, QuestionScreenshotRussian) {
  // "Продолжить установку?"
  EXPECT_FALSE(WithBox(
      [] {
        return ConfirmYesNo(0, "<P>\xCF\xF0\xEE\xE4\xEE\xEB\xE6\xE8\xF2\xFC "
                               "\xF3\xF1\xF2\xE0\xED\xEE\xE2\xEA\xF3?<P>",
                            "\xCF\xEE\xE4\xF2\xE2\xE5\xF0\xE6\xE4\xE5\xED\xE8\xE5", 204,
                            kRuButtons);
      },
      [&](HWND box) {
        ASSERT_NE(nullptr, box);
        EXPECT_TRUE(kv::Screenshot("msgbox-question-ru"));
        Key(box, VK_RIGHT);
        Key(box, VK_RETURN);
      }));
}

// ---------------------------------------------------------------- other code pages

std::wstring WideTextOf(HWND wnd) {
  // Reads UTF-16 directly, so the result does not depend on the thread's code page.
  wchar_t buf[4096] = {};
  GetWindowTextW(wnd, buf, 4096);
  return buf;
}

// The bold characters, as BoldChars, of the text read through the wide calls.
std::wstring WideBoldChars(HWND edit) { return BoldCharsOf(edit, WideTextOf(edit)); }

// Under the Western code page (this group's locale), texts of another
// charset are shown in their own code page: Russian (charset 204, code page
// 1251) and Japanese (charset 128, the double-byte 932) read back through
// the wide calls as written; bold ranges land on the same characters.
TEST(MsgBox, TextsOfAnotherCharsetReadRightUnderTheWesternCodePage) {
  // Under code page 1252 the ANSI reads would lose these characters. Reading wide shows that the
  // box converts each text with the code page of its own charset. Bold ranges, counted in bytes,
  // are turned into the control's UTF-16 positions, so in the double-byte case a two-byte
  // character is one position.
  ASSERT_EQ(1252u, GetACP());
  const struct {
    const char* shot;
    const char* text;
    const char* caption;
    int charset;
    const char* buttons;
    std::wstring title, plain, bold, button;
  } cases[] = {
      {"msgbox-error-ru-cp1252", "\xD4\xE0\xE9\xEB <B>\xED\xE5\xF2</B>", kRuError, 204, kRuButtons,
       L"\x041E\x0448\x0438\x0431\x043A\x0430",
       L"\x041E\x0448\x0438\x0431\x043A\x0430\r\n\r\n\x0424\x0430\x0439\x043B "
       L"\x043D\x0435\x0442\r\n",
       L"\x041E\x0448\x0438\x0431\x043A\x0430|\x043D\x0435\x0442", L"&\x041E\x041A"},
      {"msgbox-error-ja-cp1252", "\x93\xFA\x96\x7B <B>\x8C\xEA</B>", "\x83\x47\x83\x89\x81\x5B", 128,
       "|OK|", L"\x30A8\x30E9\x30FC", L"\x30A8\x30E9\x30FC\r\n\r\n\x65E5\x672C \x8A9E\r\n",
       L"\x30A8\x30E9\x30FC|\x8A9E", L"OK"},
  };
  for (const auto& c : cases) {
    std::wstring title, plain, bold, button;
    WithBox([&] { ErrorBox(0, c.text, c.caption, c.charset, c.buttons); return 0; },
            [&](HWND box) {
              ASSERT_NE(nullptr, box);
              title = WideTextOf(box);
              HWND edit = TextControl(box);
              ASSERT_NE(nullptr, edit);
              plain = WideTextOf(edit);
              bold = WideBoldChars(edit);
              const std::vector<HWND> b = Buttons(box);
              ASSERT_EQ(1u, b.size());
              button = WideTextOf(b[0]);
              // Only the Russian one is looked at: the test machine has no
              // Japanese font, and its glyphs would show as boxes.
              if (c.charset == 204) {
                EXPECT_TRUE(kv::Screenshot(c.shot));
              }
              Key(box, VK_RETURN);
            });
    EXPECT_EQ(c.title, title) << c.shot;
    EXPECT_EQ(c.plain, plain) << c.shot;
    EXPECT_EQ(c.bold, bold) << c.shot;
    EXPECT_EQ(c.button, button) << c.shot;
  }
  // Alt with a Cyrillic letter still chooses by the Russian captions.
  EXPECT_TRUE(WithBox([] { return ConfirmYesNo(1, "?", "", 204, kRuButtons); },
                      [&](HWND box) {
                        ASSERT_NE(nullptr, box);
                        AltChar(box, L'\x0434');  // "д" of "Да"
                        EXPECT_FALSE(StillOpen(box));
                      }));
}

}  // namespace

}  // namespace stub
