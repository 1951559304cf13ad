// The agent's settings on real private-profile files.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AgentSettings.h"

namespace stub {

namespace {

// The folder is created if it is missing; when it already exists the failure is ignored. The path
// ends in a backslash, as AgentSettings expects.
std::string TempFolder() {
  char tmp[MAX_PATH];
  GetTempPathA(MAX_PATH, tmp);
  std::string dir = std::string(tmp) + "kv-agentsettings\\";
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

// Reads the whole file as bytes; a missing file gives an empty string.
std::string FileText(const std::string& path) {
  std::ifstream f(path.c_str(), std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(AgentSettingsOnDisk, ReadsAfreshAndWritesCreateTheFile) {
  std::string dir = TempFolder();
  TransientSettings transients;
  AgentSettings s(dir, "app.setup.info", "app.original", SystemIniStore(), transients);
  // Deleting both files means values left by earlier runs cannot mask the defaults.
  DeleteFileA(s.OriginalFilePath().c_str());
  DeleteFileA(s.InfoFilePath().c_str());

  EXPECT_EQ(s.VersionOriginal(), 0);
  EXPECT_EQ(s.FontName(), "Tahoma");

  // Another process changes the information file: the next read sees it.
  WritePrivateProfileStringA("NewSetup", "VersionNew", "12", s.InfoFilePath().c_str());
  WritePrivateProfileStringA("NewSetup", "InformFinish", "1", s.InfoFilePath().c_str());
  // An empty value falls back to NewProgramName's default, which is also empty.
  WritePrivateProfileStringA("NewSetup", "ProgramName", "", s.InfoFilePath().c_str());
  EXPECT_EQ(s.VersionNew(), 12);
  EXPECT_TRUE(s.InformFinish());
  EXPECT_EQ(s.NewProgramName(), "");
  // A second change is seen too, so the first read cached nothing.
  WritePrivateProfileStringA("NewSetup", "VersionNew", "13", s.InfoFilePath().c_str());
  EXPECT_EQ(s.VersionNew(), 13);

  // A write creates the missing .original file, with the readable copy.
  s.SetProbeSecondsLast(3287657229LL);  // 05-MAR-2004 14:07:09
  // The raw file must hold both the number and the readable date copy written by
  // SetProbeSecondsLast.
  std::string text = FileText(s.OriginalFilePath());
  EXPECT_NE(text.find("[OriginalSetup]"), std::string::npos) << text;
  EXPECT_NE(text.find("ProbeSecondsLast=3287657229"), std::string::npos) << text;
  EXPECT_NE(text.find("__ProbeSecondsLast=05-MAR-2004 14:07:09"), std::string::npos) << text;
  EXPECT_EQ(s.ProbeSecondsLast(), 3287657229LL);
}

}  // namespace

}  // namespace stub
