// The update agent a setup leaves for its engine to install: the stub with
// its package's header texts and nothing else, marked as an agent by the
// trailer's ThisIs_AutoUpdateProg byte. Extraction makes it from the package
// it extracts, the web install from its own executable; both write it with
// WriteAgentImage.
#pragma once

#include <cstdint>
#include <string>

#include "PackFormat.h"

namespace stub {

class TFileSystem;

// From a package read by extraction: `headerImage` is the package file from
// offset 0 to the end of its header texts, `trailer` its trailer. The package
// end field of the DOS header becomes 0 (the end of the file is the end of
// the package) and the trailer follows with the agent byte set and
// TrailerLength 74. Empty when the image cannot hold the package end field.
std::string AgentImageFromHeaders(const std::string& headerImage, const TTrailer& trailer);

// From a web-install stub, which is already the stub, its header texts and
// its trailer: the whole executable with the trailer's agent byte set. Data
// after the package end is cut off when it is less than 10000 bytes; a
// longer tail (a signature, say) is kept, and the byte set is still the
// trailer's.
std::string AgentImageOfWebStub(const std::string& exeBytes);

// Writes `image` into `folder` under the file-name part of `agentFileName`,
// dated `dosDate` (0: not), with the trace line " New AU-Agent: " + its
// path. A name that could leave the folder or name a device is refused with
// the trace line " Refused agent file name: " + the name. True when written.
bool WriteAgentImage(TFileSystem& files, const std::string& folder,
                     const std::string& agentFileName, const std::string& image, uint32_t dosDate);

}  // namespace stub
