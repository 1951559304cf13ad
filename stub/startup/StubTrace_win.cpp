// Trace and log lines of the program body, over ZDebug; the own file version.
#include <windows.h>

#include <vector>

#include "StubTrace.h"
#include "ZDebug.h"

void TracePidLine(const std::string& text) {
  TraceOut << (unsigned long)GetCurrentProcessId() << text;
  WriteLine();
}

void TraceTextLine(const std::string& text) {
  TraceOut << text;
  WriteLine();
}

void StubLog(const std::string& text) { LogLine(text); }

void StubLogSetup(bool enabled, bool transientAgent) {
  SetLogEnabled(enabled);
  if (transientAgent) SetLogMarker(" X ");
}

std::string StubFileVersion(const std::string& path) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return "0.0.0.0";
  std::vector<char> data(size);
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data()) ||
      !VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &len) || !info ||
      len < sizeof *info)
    return "0.0.0.0";
  return std::to_string(HIWORD(info->dwFileVersionMS)) + "." +
         std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(info->dwFileVersionLS)) + "." +
         std::to_string(LOWORD(info->dwFileVersionLS));
}
