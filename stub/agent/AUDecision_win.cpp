/*
 * Backs the AUServices interface with Win32 calls and the agent's own test mode, HTTP client,
 * message box and log. Each test-mode and network call first checks a hook set by SetTestModeHooks
 * or SetHttpHooks and uses it when it is non-null. SystemAUServices hands out one shared instance.
 */
#include "AUDecision.h"

#include <windows.h>

#include "InetHTTP.h"
#include "TestMode.h"
#include "ZDebug.h"
#include "ZMsgBox.h"

namespace {

// Replacements installed by tests; nullptr means the agent's own test mode
// and HTTP client.
TestModeFn g_testMode = nullptr;
TestModeURLFn g_testModeURL = nullptr;
ConnectedFn g_connected = nullptr;
HttpSizeFn g_httpSize = nullptr;

class SystemServices : public AUServices {
 public:
  bool TestMode(bool forced) override {
    return g_testMode ? g_testMode(forced) : TestModeRefresh(forced);
  }
  std::string TestModeURL() override { return g_testModeURL ? g_testModeURL() : ::TestModeURL(); }
  int64_t LocalFileSize(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Returns -1 both for a path that cannot be queried and, below, for a folder.
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
    // Joins the two 32-bit halves: high 1, low 5 gives 4294967301.
    return (int64_t)(((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow);
  }
  bool InternetConnected() override {
    return g_connected ? g_connected() : HTTP_InternetConnected();
  }
  int64_t HttpFileSize(const std::string& url) override {
    return g_httpSize ? g_httpSize(url) : HTTP_GetFileSize(url);
  }
  bool AskYesNo(const std::string& text, const std::string& caption, int charset,
                const std::string& buttons) override {
    return ConfirmYesNo(1, text, caption, charset, buttons);  // 1: no caption header
  }
  void Log(const std::string& line) override { LogLine(line); }
  uint32_t ProcessId() override { return GetCurrentProcessId(); }
};

}  // namespace

AUServices& SystemAUServices() {
  // Built on the first call; every call returns this same object.
  static SystemServices services;
  return services;
}

// Passing nullptr restores the agent's own test mode for that call.
void SetTestModeHooks(TestModeFn testMode, TestModeURLFn url) {
  g_testMode = testMode;
  g_testModeURL = url;
}

void SetHttpHooks(ConnectedFn connected, HttpSizeFn size) {
  g_connected = connected;
  g_httpSize = size;
}
