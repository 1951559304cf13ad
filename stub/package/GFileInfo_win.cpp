// The drive question of TGFileInfo.
#include <windows.h>

#include "GFileInfo.h"

namespace stub {

double TGFileInfo::SpaceNeeded(const std::string& path) const {
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  // The first three characters name the drive root, such as "C:\" from "C:\dir\setup.exe".
  std::string root = path.substr(0, 3);
  uint32_t cluster = 0;
  // The cluster size is sectors per cluster times bytes per sector, for example 8 × 512 = 4096; an
  // empty path or a failed query leaves it at 0.
  if (!root.empty() && GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector,
                                         &freeClusters, &clusters))
    cluster = sectorsPerCluster * bytesPerSector;
  return SpaceNeededForCluster(cluster);
}

}  // namespace stub
