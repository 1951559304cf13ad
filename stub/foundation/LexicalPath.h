// For tests and fuzz targets that stand in for the system: the full path of
// a drive path by its text alone, "." and ".." resolved as the system does
// (".." never climbs above the drive).
#pragma once

#include <string>
#include <vector>

namespace stub {

inline std::string LexicalFullPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\') {
      if (part == "..") {
        if (parts.size() > 1) parts.pop_back();
      } else if (part != ".") {
        parts.push_back(part);
      }
      part.clear();
    } else {
      part += path[i];
    }
  }
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
  return out;
}

}  // namespace stub
