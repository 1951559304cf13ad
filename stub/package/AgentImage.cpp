#include "AgentImage.h"

#include "Files.h"
#include "PathsAndArgs.h"
#include "ZDebug.h"

namespace stub {

namespace {
// The agent byte is the sixth byte from the end of the trailer.
const size_t kAgentByteFromEnd = kTrailerSize - 69;
}  // namespace

std::string AgentImageFromHeaders(const std::string& headerImage, const TTrailer& trailer) {
  if (headerImage.size() <= kPackageEndLowOffset + 4) return std::string();
  std::string image = headerImage;
  PutU32(reinterpret_cast<uint8_t*>(&image[kPackageEndLowOffset]), 0);
  TTrailer agent = trailer;
  agent.ThisIs_AutoUpdateProg = 1;
  agent.TrailerLength = kTrailerSize;
  uint8_t bytes[kTrailerSize];
  EncodeTrailer(agent, bytes);
  image.append(reinterpret_cast<const char*>(bytes), kTrailerSize);
  return image;
}

std::string AgentImageOfWebStub(const std::string& exeBytes) {
  std::string data = exeBytes;
  TMemorySource src(exeBytes);
  uint64_t end = PackageEnd(src);
  bool endInside = end > 0 && end < data.size();
  if (endInside && data.size() - end < 10000) data.resize(size_t(end));
  // The trailer ends at the package end; past a kept tail its agent byte is
  // not among the last bytes of the file.
  uint64_t trailerEnd = endInside ? end : data.size();
  if (trailerEnd > kAgentByteFromEnd) data[size_t(trailerEnd - kAgentByteFromEnd)] = 1;
  return data;
}

bool WriteAgentImage(TFileSystem& files, const std::string& folder,
                     const std::string& agentFileName, const std::string& image, uint32_t dosDate) {
  const std::string name = FileNamePart(agentFileName);
  if (!IsSafeRecordName(name)) {
    TracePidLine(" Refused agent file name: " + agentFileName);
    return false;
  }
  const std::string path = folder + "\\" + name;
  if (!files.WriteFile(path, image, dosDate, false)) return false;
  TracePidLine(" New AU-Agent: " + path);
  return true;
}

}  // namespace stub
