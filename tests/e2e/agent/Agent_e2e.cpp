// The update agent end to end: a transient agent finds a newer release in an
// update folder, fetches the new setup, runs it and hands over to a fresh
// agent. The setup's engine is the recording stand-in of the installer tests.
#include <windows.h>

#include <gtest/gtest.h>

#include "Driver.h"

namespace {

using kv::KillProcessesIn;
using kv::Narrow;

using kv::ReadFileText;

bool WriteText(const std::wstring& path, const std::string& text) {
  return kv::WriteFileText(path, text);
}

// Writes the manifest into `dir` and runs pack.exe there with stub.exe as the stub. It succeeds
// only when pack.exe ends with code 0 within 60 seconds.
bool Pack(const std::wstring& dir, const std::string& manifest, const std::wstring& out) {
  if (!WriteText(dir + L"\\pack.manifest", manifest)) return false;
  kv::Process pack;
  std::wstring args = L"--stub \"" + kv::BinPath(L"stub.exe") + L"\" -o \"" + out + L"\" \"" +
                      dir + L"\\pack.manifest\"";
  DWORD code = 99;
  return pack.Start(kv::BinPath(L"pack.exe"), args, dir) && pack.WaitExit(60000, &code) &&
         code == 0;
}

TEST(UpdateAgent, InstallsANewerReleaseFromAnUpdateFolder) {
  std::wstring dir = kv::ScratchDir(L"agent-update");
  std::wstring server = dir + L"\\server", app = dir + L"\\app";
  CreateDirectoryW(server.c_str(), nullptr);
  CreateDirectoryW(app.c_str(), nullptr);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The recorder's log in the temporary folder. It is deleted first, so its appearance proves that
  // this run's new setup started.
  std::wstring recorderLog = std::wstring(temp) + L"kv-recorder.txt";
  DeleteFileW(recorderLog.c_str());

  // The installed agent: its package names the update folder and the files.
  ASSERT_TRUE(Pack(dir,
                   "[package]\nupdate-agent = 1\nfile-date = 2026-12-16 10:00:00\n"
                   "[settings]\nupdate-url = " + Narrow(server) +
                       "\ninfo-file = app.setup.info\nagent-file = agent.exe\n"
                       "package-token = kv-agent\n",
                   app + L"\\agent.exe"));
  // The agent is started from the copy X_agent.exe, while agent.exe stays in the app folder.
  ASSERT_TRUE(CopyFileW((app + L"\\agent.exe").c_str(), (app + L"\\X_agent.exe").c_str(), FALSE));
  // The new release: a setup with the same product token.
  ASSERT_TRUE(kv::CopyInto(kv::BinPath(L"setup_recorder.exe"), dir));
  ASSERT_TRUE(WriteText(dir + L"\\readme.txt", "release 2\r\n"));
  ASSERT_TRUE(Pack(dir,
                   "[package]\nfile-date = 2026-12-16 10:00:00\n"
                   "[settings]\nupdate-url = http://\ninfo-file = .ini\nagent-file = .exe\n"
                   "package-token = kv-agent\n"
                   "[file]\nsource = readme.txt\n"
                   "[file]\nsource = setup_recorder.exe\nname = Recorder.exe\nstart = 1\n"
                   "args = /exit=0 /complete\n",
                   server + L"\\new-setup.exe"));
  // The info file must give the new setup's real size, so the packed file's size (its low 32 bits)
  // is written as SizeOfUpdateFile.
  WIN32_FILE_ATTRIBUTE_DATA a;
  ASSERT_TRUE(GetFileAttributesExW((server + L"\\new-setup.exe").c_str(), GetFileExInfoStandard, &a));
  ASSERT_TRUE(WriteText(server + L"\\app.setup.info",
                        "[NewSetup]\r\nVersionNew=2\r\nStamp=7\r\nDownloadURL_UPDATE=" +
                            Narrow(server) + "\r\nNameOfUpdateFile=new-setup.exe\r\n"
                            "SizeOfUpdateFile=" + std::to_string(a.nFileSizeLow) +
                            "\r\nProgramName=Test\r\nShutDownMethod=Don't Shut Down\r\n"));
  // The installed release claims version 1, against version 2 in the info file.
  // ProbeSecondsInterval is 0 so the agent checks at once.
  ASSERT_TRUE(WriteText(app + L"\\app.original",
                        "[OriginalSetup]\r\nVersionOriginal=1\r\nProbeSecondsInterval=0\r\n"));

  kv::Process agent;
  ASSERT_TRUE(agent.Start(app + L"\\X_agent.exe", L"/SleepX=0"));
  bool ran = false;
  // Polls up to 300 times at 200 ms, about a minute, for the recorder log.
  for (int i = 0; i < 300 && !ran; ++i) {
    ran = GetFileAttributesW(recorderLog.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!ran) kv::Settle(200);
  }
  // The log and the agent's exit are taken, and every process below the scratch folder is ended,
  // before any assertion. A failing ASSERT returns from the test, so cleanup placed after it could
  // be skipped.
  std::string record = ReadFileText(recorderLog);
  DWORD code = 99;
  bool ended = agent.WaitExit(60000, &code);  // hands over, then ends
  kv::Settle(500);
  kv::KillProcessesIn(dir);

  ASSERT_TRUE(ran) << "the new setup did not run";
  // The recorder log must show the command line the setup got: the original info file path inside
  // the app folder, and the automatic-update switch.
  EXPECT_NE(record.find(" /OriginalInfoFile=\"" + Narrow(app) + "\\app.setup.info\""),
            std::string::npos)
      << record;
  EXPECT_NE(record.find(" /AutoUpdateProg"), std::string::npos) << record;
  EXPECT_TRUE(ended) << "the old transient agent did not end";
  char version[32] = "";
  // The update must have rewritten app.original to version 2.
  GetPrivateProfileStringA("OriginalSetup", "VersionOriginal", "", version, sizeof version,
                           Narrow(app + L"\\app.original").c_str());
  EXPECT_STREQ(version, "2");
  EXPECT_FALSE(GetFileAttributesW((app + L"\\new-setup.exe").c_str()) != INVALID_FILE_ATTRIBUTES)
      << "the downloaded setup was left behind";
}

}  // namespace
