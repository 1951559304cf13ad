/*
 * Keeps the run-time values in file-local globals, changed process-wide by the setters and
 * ResetRunTimeValues.
 */
#include "RunTimeDir.h"

namespace stub {

namespace {
std::string g_dirs[kRunTimeDirCount];
int32_t g_exitCode = 0;
NamedValueFn g_named = nullptr;
}  // namespace

std::string RunTimeDir(int index) {
  if (index < 1 || index > kRunTimeDirCount) return std::string();
  // Entries are numbered from 1, so entry 1 sits at g_dirs[0] and entry 8 at g_dirs[7].
  return g_dirs[index - 1];
}

void SetRunTimeDir(int index, const std::string& folder) {
  if (index < 1 || index > kRunTimeDirCount) return;
  g_dirs[index - 1] = folder;
}

int32_t LastExecutableExitCode() { return g_exitCode; }
void SetLastExecutableExitCode(int32_t code) { g_exitCode = code; }

void SetNamedValueProvider(NamedValueFn provider) { g_named = provider; }
// A null provider gives empty text for every name.
std::string NamedValue(const std::string& name) { return g_named ? g_named(name) : std::string(); }

void ResetRunTimeValues() {
  for (auto& d : g_dirs) d.clear();
  g_exitCode = 0;
  g_named = nullptr;
}

}  // namespace stub
