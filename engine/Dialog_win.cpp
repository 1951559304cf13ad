/*
 * Builds and runs the engine's single window. Create registers the class, makes a centred window
 * of fixed client size, and creates every control hidden and stacked for all pages. Each Show*Page
 * sets page_ and the texts, then calls ShowOnly to reveal that page's controls. Wait pumps
 * messages until OnMessage stores a choice in choice_. The caller then reads Folder and Checked,
 * may SetBusy and SetStatus while working, and shows the next page. Proc reaches the object
 * through the pointer handed over at creation.
 */
#include "Dialog.h"

#include "EngineShell.h"
#include "ScriptText.h"

using stub::TWindowDC;

namespace engine {
namespace {

// The client area; AdjustWindowRectEx turns it into the outer size for the caption and frame.
const int kClientW = 460, kClientH = 168;

}  // namespace

TEngineDialog::~TEngineDialog() { Destroy(); }

// Meant to run once per class name: RegisterClassW fails when the name is already registered, and
// Create then returns false.
bool TEngineDialog::Create(HINSTANCE instance, const std::wstring& className, const TTexts* texts,
                           const std::wstring& caption, const std::wstring& productFolder) {
  texts_ = texts;
  caption_ = caption;
  productFolder_ = productFolder;
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
  wc.hIcon = LoadIconW(nullptr, (LPCWSTR)IDI_APPLICATION);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = className.c_str();
  if (!RegisterClassW(&wc)) return false;
  DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  DWORD exStyle = texts_->RightToLeft() ? WS_EX_LAYOUTRTL : 0;
  RECT r{0, 0, kClientW, kClientH};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  int w = r.right - r.left, h = r.bottom - r.top;
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // `this` travels as the creation parameter; Proc stores it at WM_NCCREATE.
  wnd_ = CreateWindowExW(exStyle, className.c_str(), caption.c_str(), style,
                         work.left + (work.right - work.left - w) / 2,
                         work.top + (work.bottom - work.top - h) / 2, w, h, nullptr, nullptr,
                         instance, this);
  if (!wnd_) return false;

  LOGFONTW lf{};
  // Points to pixels for the window's DC: size 9 at 96 dpi gives -MulDiv(9, 96, 72) = -12. A
  // negative height asks for the character height rather than the cell height.
  lf.lfHeight = -MulDiv(texts_->FontSize(), GetDeviceCaps(TWindowDC(wnd_).Get(), LOGPIXELSY), 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = (BYTE)texts_->Charset();
  lstrcpynW(lf.lfFaceName, texts_->FontName().c_str(), LF_FACESIZE);
  // The font is made before the controls, so Add can give each control the font; if creation
  // fails, Add falls back to DEFAULT_GUI_FONT.
  font_.Reset(CreateFontIndirectW(&lf));

  // Prompt and status are placed by each page (ShowOnly).
  Add(L"STATIC", SS_LEFT | SS_NOPREFIX, 12, 12, 436, 20, kPrompt);
  Add(L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, 12, 36, 340, 22, kFolderEdit);
  Add(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 360, 35, 88, 24, kBrowseButton);
  // The two check boxes share one place, as do Install and Remove, and Cancel and Finish; no page
  // shows both of a pair.
  Add(L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 12, 86, 436, 20, kSettingsCheck);
  Add(L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 12, 86, 436, 20, kStartCheck);
  Add(L"STATIC", SS_LEFT | SS_NOPREFIX, 12, 70, 436, 40, kStatus);
  Add(L"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, 264, 130, 88, 26, kInstallButton);
  Add(L"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, 264, 130, 88, 26, kRemoveButton);
  Add(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 360, 130, 88, 26, kCancelButton);
  Add(L"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, 360, 130, 88, 26, kFinishButton);
  SetDlgItemTextW(wnd_, kBrowseButton, texts_->Get(L"Browse").c_str());
  SetDlgItemTextW(wnd_, kInstallButton, texts_->Get(L"Install").c_str());
  SetDlgItemTextW(wnd_, kRemoveButton, texts_->Get(L"Remove").c_str());
  SetDlgItemTextW(wnd_, kCancelButton, texts_->Get(L"Cancel").c_str());
  SetDlgItemTextW(wnd_, kFinishButton, texts_->Get(L"Finish").c_str());
  return true;
}

// Children get no WS_VISIBLE, so each starts hidden until ShowOnly. The id is passed in the menu
// slot, which is how GetDlgItem finds it later.
HWND TEngineDialog::Add(const wchar_t* cls, DWORD style, int x, int y, int w, int h, int id) {
  HWND c = CreateWindowExW(std::wstring(cls) == L"EDIT" ? WS_EX_CLIENTEDGE : 0, cls, L"",
                           WS_CHILD | style, x, y, w, h, wnd_, (HMENU)(INT_PTR)id, nullptr,
                           nullptr);
  SendMessageW(c, WM_SETFONT, (WPARAM)(font_ ? (HGDIOBJ)font_.Get() : GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return c;
}

// Walks every id from kFolderEdit to kRemoveButton, which needs the ids to stay contiguous; any
// control not listed is hidden.
void TEngineDialog::ShowOnly(std::initializer_list<int> ids) {
  for (int id = kFolderEdit; id <= kRemoveButton; ++id) {
    bool shown = false;
    for (int s : ids) shown = shown || s == id;
    ShowWindow(GetDlgItem(wnd_, id), shown ? SW_SHOW : SW_HIDE);
  }
  // The install page has the folder under a one-line prompt; the other
  // pages give their text (a question, what was done) room for three lines.
  bool folderPage = page_ == kInstall;
  // Uses page_, so each Show*Page must set page_ before calling ShowOnly.
  MoveWindow(GetDlgItem(wnd_, kPrompt), 12, 12, 436, folderPage ? 20 : 70, TRUE);
  MoveWindow(GetDlgItem(wnd_, kStatus), 12, folderPage ? 70 : 108, 436, folderPage ? 40 : 20, TRUE);
  // A new page starts with an empty status and enabled controls.
  SetStatus(L"");
  SetBusy(false);
  ShowWindow(wnd_, SW_SHOWNORMAL);
  SetForegroundWindow(wnd_);
}

void TEngineDialog::ShowInstallPage(const std::wstring& folder) {
  page_ = kInstall;
  SetDlgItemTextW(wnd_, kPrompt, texts_->Get(L"InstallInto").c_str());
  SetDlgItemTextW(wnd_, kFolderEdit, folder.c_str());
  ShowOnly({kPrompt, kFolderEdit, kBrowseButton, kStatus, kInstallButton, kCancelButton});
  SetFocus(GetDlgItem(wnd_, kInstallButton));
}

void TEngineDialog::ShowUninstallPage(const std::wstring& question,
                                      const std::wstring& settingsText) {
  page_ = kRemove;
  SetDlgItemTextW(wnd_, kPrompt, question.c_str());
  SetDlgItemTextW(wnd_, kSettingsCheck, settingsText.c_str());
  // Unchecked on each showing, so a choice made on an earlier showing does not carry over.
  CheckDlgButton(wnd_, kSettingsCheck, BST_UNCHECKED);
  if (settingsText.empty())
    ShowOnly({kPrompt, kStatus, kRemoveButton, kCancelButton});
  else
    ShowOnly({kPrompt, kSettingsCheck, kStatus, kRemoveButton, kCancelButton});
  // Focus starts on Cancel rather than Remove.
  SetFocus(GetDlgItem(wnd_, kCancelButton));
}

void TEngineDialog::ShowFinishPage(const std::wstring& text, const std::wstring& startText) {
  page_ = kFinish;
  SetDlgItemTextW(wnd_, kPrompt, text.c_str());
  SetDlgItemTextW(wnd_, kStartCheck, startText.c_str());
  // Checked by default whenever starting is offered.
  CheckDlgButton(wnd_, kStartCheck, startText.empty() ? BST_UNCHECKED : BST_CHECKED);
  if (startText.empty())
    ShowOnly({kPrompt, kFinishButton});
  else
    ShowOnly({kPrompt, kStartCheck, kFinishButton});
  SetFocus(GetDlgItem(wnd_, kFinishButton));
}

void TEngineDialog::SetBusy(bool busy) {
  // kStartCheck, kPrompt and kStatus stay enabled. While busy_ is set, OnMessage also ignores
  // every command and any close.
  busy_ = busy;
  for (int id : {kFolderEdit, kBrowseButton, kSettingsCheck, kInstallButton, kRemoveButton,
                 kCancelButton, kFinishButton})
    EnableWindow(GetDlgItem(wnd_, id), !busy);
}

void TEngineDialog::SetStatus(const std::wstring& text) {
  // Callable before Create or after Destroy; it then does nothing.
  if (!wnd_) return;
  SetDlgItemTextW(wnd_, kStatus, text.c_str());
  // Repaints at once, so the text appears even while the thread works and dispatches no messages.
  UpdateWindow(GetDlgItem(wnd_, kStatus));
}

void TEngineDialog::ErrorBox(const std::wstring& text) {
  UINT flags = MB_OK | MB_ICONERROR;
  if (texts_ && texts_->RightToLeft()) flags |= MB_RTLREADING | MB_RIGHT;
  MessageBoxW(wnd_, text.c_str(), caption_.c_str(), flags);
}

TEngineDialog::Choice TEngineDialog::Wait() {
  choice_ = kNone;
  MSG msg;
  while (choice_ == kNone) {
    // GetMessageW returns 0 for WM_QUIT and -1 on error; both end the page as Cancel.
    int got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // Someone asked this thread to quit: give up the page.
      if (got == 0) PostQuitMessage((int)msg.wParam);
      return kCancel;
    }
    // IsDialogMessageW gives Tab navigation and turns Enter and Escape into WM_COMMAND with IDOK
    // or IDCANCEL, which OnMessage handles.
    if (!IsDialogMessageW(wnd_, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return choice_;
}

std::wstring TEngineDialog::Folder() const {
  HWND edit = GetDlgItem(wnd_, kFolderEdit);
  int n = GetWindowTextLengthW(edit);
  std::wstring text(n + 1, L'\0');
  // GetWindowTextW returns the count copied, without the NUL, so the resize drops the spare
  // terminator slot.
  text.resize(GetWindowTextW(edit, &text[0], n + 1));
  // Blanks around a pasted path are not part of it.
  size_t b = text.find_first_not_of(L" \t"), e = text.find_last_not_of(L" \t");
  return b == std::wstring::npos ? L"" : text.substr(b, e - b + 1);
}

bool TEngineDialog::Checked(int id) const {
  // A hidden box counts as unchecked, whatever state an earlier page left it in.
  return IsWindowVisible(GetDlgItem(wnd_, id)) && IsDlgButtonChecked(wnd_, id) == BST_CHECKED;
}

void TEngineDialog::Destroy() {
  // Safe to call twice, and the destructor calls it again.
  if (wnd_) DestroyWindow(wnd_);
  wnd_ = nullptr;
  font_.Close();
}

void TEngineDialog::Browse() {
  std::wstring picked = PickFolder(wnd_, texts_->Get(L"PickFolder"), Folder());
  if (picked.empty()) return;
  // A folder picked for a program is where its own folder goes, as in
  // "D:\Apps" -> "D:\Apps\Kolvar", unless the user picked that folder itself.
  std::wstring last = picked.substr(picked.find_last_of(L"\\/") + 1);
  // find_last_of gives npos when there is no separator, and npos + 1 is 0, so the whole text is
  // taken. A root "D:\" gives an empty last part and becomes "D:\Kolvar"; "D:\Apps\Kolvar" stays
  // as it is (compared by SameNoCase).
  if (!productFolder_.empty() && !SameNoCase(last, productFolder_))
    picked += (picked.back() == L'\\' ? L"" : L"\\") + productFolder_;
  SetDlgItemTextW(wnd_, kFolderEdit, picked.c_str());
}

LRESULT CALLBACK TEngineDialog::Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  // WM_NCCREATE is among the first messages a new window gets, so the pointer is stored before
  // anything else needs it.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(wnd, GWLP_USERDATA, (LONG_PTR)cs->lpCreateParams);
  }
  auto* self = reinterpret_cast<TEngineDialog*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
  // wnd_ is only set once CreateWindowExW returns, so messages during creation go to
  // DefWindowProcW; Destroy clears wnd_ only after DestroyWindow has returned.
  if (self && self->wnd_ == wnd) return self->OnMessage(msg, wp, lp);
  return DefWindowProcW(wnd, msg, wp, lp);
}

LRESULT TEngineDialog::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      if (busy_) return 0;
      int id = LOWORD(wp);
      // Enter picks the current page's own button. Before any page is shown, page_ is kNone, and
      // the mapped kFinishButton then matches no page.
      if (id == IDOK) id = page_ == kInstall ? kInstallButton
                           : page_ == kRemove ? kRemoveButton
                                              : kFinishButton;
      if (id == IDCANCEL) {
        choice_ = kCancel;
        return 0;
      }
      // A button counts only on its own page, so a hidden or stale button can never yield another
      // page's choice.
      if (id == kInstallButton && page_ == kInstall) choice_ = kInstall;
      if (id == kRemoveButton && page_ == kRemove) choice_ = kRemove;
      if (id == kFinishButton && page_ == kFinish) choice_ = kFinish;
      // IDCANCEL, from Escape, still cancels on the finish page; the Cancel button does not.
      if (id == kCancelButton && page_ != kFinish) choice_ = kCancel;
      if (id == kBrowseButton && page_ == kInstall) Browse();
      return 0;
    }
    case WM_CLOSE:
      // Returning without DefWindowProcW keeps the window alive, because the default handling
      // would destroy it. The caller ends it with Destroy.
      if (!busy_) choice_ = kCancel;
      return 0;
  }
  return DefWindowProcW(wnd_, msg, wp, lp);
}

}  // namespace engine
