// The engine's one window, made by visible runs only. The stub waits for its
// class (".SDialog_Class_Name." + token) to go after the engine's process
// has ended; a silent run has no window to wait for. A visible run shows one
// page at a time and waits for the user's choice:
//
//   install page    "Install <PRODUCT> into:", the folder, Browse..., Install, Cancel
//   uninstall page  "Remove <PRODUCT> from <FOLDER>?", remove-settings box, Remove, Cancel
//   finish page     what was done, optionally "Start <PRODUCT> now", Finish
//
// Fonts follow the language entry as the stub's boxes do (face, size,
// character set); charsets 177 and 178 mirror the layout.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

#include "EngineTexts.h"
#include "ScopedWin.h"

namespace engine {

// Control ids, stable for the scenario tests.
enum DialogId {
  kFolderEdit = 101,
  kInstallButton = 102,
  kCancelButton = 103,
  kStatus = 104,
  kBrowseButton = 105,
  kPrompt = 106,
  kStartCheck = 107,
  kFinishButton = 108,
  kSettingsCheck = 109,
  kRemoveButton = 110,
};

class TEngineDialog {
 public:
  enum Choice { kNone, kInstall, kRemove, kCancel, kFinish };

  TEngineDialog() = default;
  ~TEngineDialog();
  TEngineDialog(const TEngineDialog&) = delete;
  TEngineDialog& operator=(const TEngineDialog&) = delete;

  // Creates the hidden window; `product` names the folder added to a folder
  // picked with Browse.
  bool Create(HINSTANCE instance, const std::wstring& className, const TTexts* texts,
              const std::wstring& caption, const std::wstring& productFolder);
  HWND Handle() const { return wnd_; }

  void ShowInstallPage(const std::wstring& folder);
  void ShowUninstallPage(const std::wstring& question, const std::wstring& settingsText);
  void ShowFinishPage(const std::wstring& text, const std::wstring& startText);
  // The page stays, its buttons disabled, while work runs.
  void SetBusy(bool busy);
  void SetStatus(const std::wstring& text);
  void ErrorBox(const std::wstring& text);

  // Dispatches messages until the user chooses; closing the window or
  // Escape counts as Cancel on every page (on the finish page: finish
  // without starting the program).
  Choice Wait();

  std::wstring Folder() const;
  bool Checked(int id) const;
  void Destroy();

 private:
  static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  HWND Add(const wchar_t* cls, DWORD style, int x, int y, int w, int h, int id);
  void ShowOnly(std::initializer_list<int> ids);
  void Browse();

  HWND wnd_ = nullptr;
  stub::TScopedFont font_;
  const TTexts* texts_ = nullptr;
  std::wstring caption_, productFolder_;
  Choice choice_ = kNone;
  int page_ = 0;  // kInstall, kRemove or kFinish: what Enter chooses
  bool busy_ = false;
};

}  // namespace engine
