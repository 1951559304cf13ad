/*
 * Wraps kv::Process for the calculator tests. Start copies kolvar.exe, and optionally example.ini,
 * into a fresh scratch folder, runs it there and waits for its TForm1 window. Later steps use the
 * stored pid and main window. The free functions type, press and answer message boxes, all within
 * kLimit. Press sends its WM_COMMAND and blocks until the handler returns, while Open, Exit and
 * CloseWith post theirs and then wait.
 */
#include "CalcHarness.h"

namespace calctest {

const char kDeliveredIni[] =
    "[Options]\r\nkolvo1=4\r\nkolvo2=20\r\nkolvo3=100\r\nkolvo4=2\r\nkolvo5=4\r\n"
    "[Options_1]\r\nV_kub=40\r\nV_vod=4\r\nS_dr=2.74\r\nP_dr=15\r\n";

// Any failed step gives false. main_ is only set once the main window has appeared within kLimit.
bool Calculator::Start(const std::wstring& name, bool withIni) {
  dir_ = kv::ScratchDir(name);
  if (dir_.empty() || !kv::CopyInto(kv::BinPath(L"kolvar.exe"), dir_)) return false;
  if (withIni && !kv::CopyInto(kv::BinPath(L"example.ini"), dir_)) return false;
  if (!process_.Start(dir_ + L"\\kolvar.exe")) return false;
  main_ = kv::WaitWindow(L"TForm1", nullptr, process_.Id(), kLimit);
  return main_ != nullptr;
}

HWND Calculator::Open(HWND from, int button, const wchar_t* cls) {
  kv::ClickId(from, button);
  HWND w = kv::WaitWindow(cls, nullptr, process_.Id(), kLimit);
  // The short settle lets the new window finish creating its controls before the caller reads
  // them.
  if (w) kv::Settle(100);
  return w;
}

bool Calculator::Exit() {
  kv::ClickId(main_, ids::Form1::BitBtn3);
  DWORD code = 99;
  // True only for an exit within kLimit with code 0. The 99 preset keeps an unset code from
  // passing.
  return process_.WaitExit(kLimit, &code) && code == 0;
}

void Type(HWND form, int id, const std::wstring& text) {
  HWND field = kv::Child(form, id);
  // The field is emptied first, so the typed characters replace the old text instead of being
  // added to it.
  kv::SetText(field, L"");
  kv::TypeChars(field, text);
}

void Press(HWND form, int id) {
  DWORD_PTR r = 0;
  // Sent rather than posted, so this returns only once the handler has run. A handler that opened
  // a modal box would block it until kLimit, so those buttons go through kv::ClickId and
  // AnswerBox.
  SendMessageTimeoutW(form, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                      reinterpret_cast<LPARAM>(GetDlgItem(form, id)), SMTO_ABORTIFHUNG, kLimit, &r);
}

std::wstring Label(HWND form, int id) { return kv::Text(kv::Child(form, id)); }

Box AnswerBox(DWORD pid) {
  Box b;
  HWND box = kv::WaitMessageBox(pid, kLimit);
  // With no box within kLimit, the result keeps found false and empty texts.
  if (!box) return b;
  // The brief settle lets the box finish showing its text before it is read.
  kv::Settle(50);
  b.found = true;
  b.caption = kv::Text(box);
  b.text = kv::MessageBoxText(box);
  // OK is posted, and the wait for the box to go keeps the next step from seeing the same box
  // again.
  kv::Click(GetDlgItem(box, IDOK));
  kv::WaitGone(box, kLimit);
  return b;
}

// Always waits the full `ms` unless a box appears, so this is the slowest helper on the success
// path.
bool NoBox(DWORD pid, DWORD ms) { return kv::WaitMessageBox(pid, ms) == nullptr; }

bool CloseWith(HWND form, int button) {
  kv::ClickId(form, button);
  return kv::WaitGone(form, kLimit);
}

std::string ReadAll(const std::wstring& path) { return kv::ReadFileText(path); }

bool WriteAll(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) &&
            n == bytes.size();
  return CloseHandle(f) && ok;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace calctest
