// The user-interface role: everything the stub's work shows the user, and
// how it waits, as one small interface passed in explicitly. Extraction,
// the setup run, the web install, the agent's downloads and its cycle act
// through it; the running stub's implementation is its main window and the
// message boxes (stub/startup), a test's records what it is asked.
//
// Boxes take the owner values, markup and captions of ZMsgBox.h. Progress
// reaches a download as a plain callback (Progress.h) made by
// DownloadProgress; extraction steps the bar itself.
#pragma once

#include <cstdint>
#include <string>

#include "Progress.h"

namespace stub {

// Owners of a box (ZMsgBox.h): the active window with a caption header,
// without one, and without one and without the close command.
enum TBoxOwner : int { kBoxWithHeader = 0, kBoxPlain = 1, kBoxPlainNoClose = 2 };

class TUserInterface {
 public:
  // ---- message boxes
  virtual void ErrorBox(int owner, const std::string& text, const std::string& caption, int charset,
                        const std::string& buttons) = 0;
  virtual void AttentionBox(int owner, const std::string& text, const std::string& caption,
                            int charset, const std::string& buttons) = 0;
  // True only for Yes / OK.
  virtual bool ConfirmYesNo(int owner, const std::string& text, const std::string& caption,
                            int charset, const std::string& buttons) = 0;
  virtual bool ConfirmOkCancel(int owner, const std::string& text, const std::string& caption,
                               int charset, const std::string& buttons) = 0;
  // The font of every later box; the size is taken only when not 0.
  virtual void SetMessageFont(const std::string& face, int points, int charset) = 0;
  // From now on, the windows refuse AutoPlay for an inserted disk.
  virtual void SuppressAutoPlay() = 0;
  // The inform dialog (StubInformDlg.h); true when something was shown or
  // opened.
  virtual bool ShowInform(const std::string& title, const std::string& buttonCaption,
                          const std::string& text, const std::string& webAddress, int width,
                          int height, const std::string& face, int sizePoints, int charset) = 0;

  // ---- status: the main window, its status line and activity bar
  virtual void ShowMainWindow(bool show) = 0;
  virtual void SetStatusText(const std::string& text, const std::string& face, int charset,
                             int sizePoints) = 0;
  virtual void ShowActivityBar() = 0;

  // ---- progress: the main window's bar
  virtual void ProgressReset(int64_t total, int step, int position) = 0;
  virtual void ProgressStep() = 0;
  // The callback a download reports to: the bar, with the thread's messages
  // dispatched around every call (TProgBar); with `showWindow` the main
  // window is shown when the transfer starts.
  virtual TProgress DownloadProgress(bool showWindow) = 0;

  // ---- waits that keep the windows responsive (MessagePump.h)
  virtual void Pump() = 0;
  virtual void Wait(int milliseconds) = 0;
  // True once the user has closed the main window for good (the second
  // close): the running work ends there and starts nothing more.
  virtual bool WindowClosed() = 0;

 protected:
  ~TUserInterface() = default;
};

// Nobody watching: no box is shown and every question is answered No
// (Cancel), there is no window and no wait. The base of tools and of test
// fakes that record only the calls they look at.
class TNoUserInterface : public TUserInterface {
 public:
  void ErrorBox(int, const std::string&, const std::string&, int, const std::string&) override {}
  void AttentionBox(int, const std::string&, const std::string&, int, const std::string&) override {
  }
  bool ConfirmYesNo(int, const std::string&, const std::string&, int, const std::string&) override {
    return false;
  }
  bool ConfirmOkCancel(int, const std::string&, const std::string&, int,
                       const std::string&) override {
    return false;
  }
  void SetMessageFont(const std::string&, int, int) override {}
  void SuppressAutoPlay() override {}
  bool ShowInform(const std::string&, const std::string&, const std::string&, const std::string&,
                  int, int, const std::string&, int, int) override {
    return false;
  }
  void ShowMainWindow(bool) override {}
  void SetStatusText(const std::string&, const std::string&, int, int) override {}
  void ShowActivityBar() override {}
  void ProgressReset(int64_t, int, int) override {}
  void ProgressStep() override {}
  TProgress DownloadProgress(bool) override { return TProgress(); }
  void Pump() override {}
  void Wait(int) override {}
  bool WindowClosed() override { return false; }
};

}  // namespace stub
