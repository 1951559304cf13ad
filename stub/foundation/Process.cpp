// Portable half of Process: the process matching rule and TAnalizer.
#include "Process.h"

#include <cstring>

#include "Text.h"

namespace stub {

bool ProcessMatches(const std::string& exePath, const std::string& exeName,
                    const std::string& exeShort, const std::string& path,
                    const std::string& pathShort, bool fullPathOnly) {
  // An empty path names no program: without this, a process whose module
  // path could not be read would match an empty request.
  if (Trim(path).empty()) return false;
  if (SameTextTrim(exePath, path)) return true;
  if (!fullPathOnly && SameTextTrim(exeName, path)) return true;
  // A path with no short form (the file does not exist) never matches here.
  return !Trim(pathShort).empty() && !Trim(exeShort).empty() &&
         SameTextTrim(exeShort, pathShort);
}

TAnalizer::TAnalizer(std::uint32_t processId) : count_(0), processId_(processId) {
  std::memset(windows_, 0, sizeof windows_);
  std::memset(weights_, 0, sizeof weights_);
  std::memset(owners_, 0, sizeof owners_);
  std::memset(titled_, 0, sizeof titled_);
  std::memset(visible_, 0, sizeof visible_);
}

bool TAnalizer::Add(WindowRef window, WindowRef rootOwner, bool titled, bool visible) {
  if (count_ >= kMaxWindows) return false;
  windows_[count_] = window;
  owners_[count_] = rootOwner;
  titled_[count_] = titled;
  visible_[count_] = visible;
  weights_[count_] = 0;
  ++count_;
  return true;
}

int TAnalizer::ChooseMain() {
  for (int i = 0; i < count_; ++i) weights_[i] = 0;
  for (int i = 0; i < count_; ++i) {
    if (!owners_[i]) continue;
    for (int j = 0; j < count_; ++j)
      if (windows_[j] == owners_[i]) ++weights_[j];
  }
  // At most 2000 owned windows give 2000 * 4 + 3, well inside 16 bits.
  for (int i = 0; i < count_; ++i) {
    weights_[i] = std::uint16_t(weights_[i] * 4);
    if (titled_[i]) weights_[i] = std::uint16_t(weights_[i] + 2);
    if (visible_[i]) weights_[i] = std::uint16_t(weights_[i] + 1);
  }
  int best = -1;
  unsigned bestWeight = 0;
  for (int i = 0; i < count_; ++i)
    if (weights_[i] > bestWeight) {
      best = i;
      bestWeight = weights_[i];
    }
  return best;
}

}  // namespace stub
