// Shared steps of the calculator's end-to-end tests: a copy of kolvar.exe in
// a scratch folder (so its example.ini is the test's own), typing into
// fields, pressing buttons, answering message boxes, reading files.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../../../calculator/ControlIds.h"
#include "Driver.h"

namespace calctest {

constexpr DWORD kLimit = 20000;

// One running calculator in its own folder.
class Calculator {
 public:
  // Copies kolvar.exe (and the delivered example.ini when `withIni`) into a
  // fresh scratch folder `name` and starts it there.
  bool Start(const std::wstring& name, bool withIni = true);
  DWORD Pid() const { return process_.Id(); }
  HWND Main() const { return main_; }
  std::wstring Dir() const { return dir_; }
  std::wstring IniPath() const { return dir_ + L"\\example.ini"; }
  // Opens a window through a button of `from` and waits for it.
  HWND Open(HWND from, int button, const wchar_t* cls);
  // Ends the program through its exit button.
  bool Exit();

 private:
  kv::Process process_;
  HWND main_ = nullptr;
  std::wstring dir_;
};

// Replaces a field's text by typing (WM_CHAR, through the keystroke filter).
void Type(HWND form, int id, const std::wstring& text);
// Presses a button whose handler opens no window, and returns when the
// handler has finished.
void Press(HWND form, int id);
std::wstring Label(HWND form, int id);

struct Box {
  std::wstring caption, text;
  bool found = false;
};
// Waits for the next message box of `pid`, reads it and presses its OK.
Box AnswerBox(DWORD pid);
// True when no message box of `pid` appears within `ms`.
bool NoBox(DWORD pid, DWORD ms = 500);
// Closes a modal window the way its button does and waits for it to go.
bool CloseWith(HWND form, int button);

std::string ReadAll(const std::wstring& path);
bool WriteAll(const std::wstring& path, const std::string& bytes);
bool Exists(const std::wstring& path);

// The delivered settings file, byte for byte.
extern const char kDeliveredIni[];

}  // namespace calctest
