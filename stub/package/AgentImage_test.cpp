// The update agent a setup leaves behind, made both ways, and its writer.
#include "AgentImage.h"

#include <gtest/gtest.h>

#include "GFileInfo.h"
#include "MemoryFiles.h"
#include "PackBuild.h"
#include "PackFixtures.h"
#include "PathsAndArgs.h"
#include "Text.h"
#include "ZDebug.h"

namespace stub {

namespace {

TEST(AgentImageOfWebStub, AgentByteAlwaysInTheTrailer) {
  TManifest m;
  m.WebInstall = true;
  m.HasWeb = true;
  m.WebToken = "t";
  std::vector<TPart> parts;
  TBuildReport report;
  std::string error;
  ASSERT_TRUE(BuildPackage(m, packfix::Stub(), parts, report, error)) << error;
  const std::string stub = parts.at(0).Bytes;
  const size_t agentByte = stub.size() - 5;
  ASSERT_EQ(stub[agentByte], 0);
  const struct {
    size_t tail;
    bool kept;
  } cases[] = {{0, false}, {100, false}, {9999, false}, {10000, true}, {20000, true}};
  for (const auto& c : cases) {
    std::string copy = AgentImageOfWebStub(stub + std::string(c.tail, 'S'));
    ASSERT_EQ(copy.size(), stub.size() + (c.kept ? c.tail : 0)) << c.tail;
    EXPECT_EQ(copy[agentByte], 1) << c.tail;
    EXPECT_EQ(copy.substr(stub.size()), std::string(c.kept ? c.tail : 0, 'S')) << c.tail;
    const std::string image = copy.substr(0, stub.size());
    TMemorySource src(image);  // keeps a pointer: the text must outlive it
    EXPECT_TRUE(TGFileInfo(src).IsUpdateAgent()) << c.tail;
  }
  EXPECT_EQ(AgentImageOfWebStub("abc"), "abc");
}

// From the header texts of an extracted package: the package end field is
// zeroed (the file's end is the package's) and a fresh trailer marks the
// agent; the rest of the header image stays as it was.
TEST(AgentImageFromHeaders, StubAndHeadersWithAnAgentTrailer) {
  std::string headers = packfix::Stub() + "HEADER TEXTS";
  PutU32(reinterpret_cast<uint8_t*>(&headers[kPackageEndLowOffset]), 123456);
  TTrailer t;
  t.Magic = kPackageMagic;
  t.FilesCount = 12;
  t.TrailerLength = 999;
  const std::string agent = AgentImageFromHeaders(headers, t);
  ASSERT_EQ(agent.size(), headers.size() + kTrailerSize);
  TMemorySource src(agent);
  EXPECT_EQ(PackageEnd(src), 0u);
  TTrailer back;
  ASSERT_TRUE(ReadTrailer(src, back));
  EXPECT_EQ(back.ThisIs_AutoUpdateProg, 1);
  EXPECT_EQ(back.TrailerLength, kTrailerSize);
  EXPECT_EQ(back.FilesCount, 12u);
  EXPECT_EQ(agent.substr(0, kPackageEndLowOffset), headers.substr(0, kPackageEndLowOffset));
  EXPECT_EQ(agent.substr(kPackageEndLowOffset + 4, headers.size() - kPackageEndLowOffset - 4),
            headers.substr(kPackageEndLowOffset + 4));
  EXPECT_EQ(AgentImageFromHeaders(std::string(kPackageEndLowOffset + 4, 'x'), t), "");
}

std::string g_trace;
void Collect(const char* text, size_t length) { g_trace.append(text, length); }

TEST(WriteAgentImage, OnlyThePlainNameInTheFolder) {
  const struct {
    const char* name;
    const char* written;  // nullptr: refused
  } cases[] = {
      {"AppAgent.exe", "T:\\S\\AppAgent.exe"},
      {"..\\..\\AppAgent.exe", "T:\\S\\AppAgent.exe"},
      {"C:AppAgent.exe", "T:\\S\\AppAgent.exe"},
      {"..", nullptr},
      {"dir\\", nullptr},
      {"CON.exe", nullptr},
      {"", nullptr},
  };
  TraceOut.Attach(Collect);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryFileSystem files;
    g_trace.clear();
    EXPECT_EQ(WriteAgentImage(files, "T:\\S", c.name, "IMAGE", 0x12345678), c.written != nullptr);
    if (c.written) {
      ASSERT_EQ(files.files.size(), 1u);
      EXPECT_EQ(files.Text(c.written), "IMAGE");
      EXPECT_EQ(files.FileDosDate(c.written), 0x12345678u);
      // The line carries the process id, as every line of a stub's own work.
      EXPECT_NE(g_trace.find(UIntText(CurrentProcessId()) + " New AU-Agent: " + c.written),
                std::string::npos)
          << g_trace;
    } else {
      EXPECT_TRUE(files.files.empty());
      EXPECT_NE(g_trace.find(" Refused agent file name: "), std::string::npos);
    }
  }
  TraceOut.Attach(nullptr);
}

}  // namespace

}  // namespace stub
