/*
 * Tests the setup run's helpers first: megabyte text, switch removal, the engine and level-2
 * command lines, the drive choice, exit codes and folder names. Then TSetupFolders over an
 * in-memory file system, then whole runs through RunOwnSetup and RunSetup inside a RunWorld that
 * plays the user, network, processes and crypto. Packages are built in memory with BuildPackage
 * from packfix sources, stored as the stub at kOwnExe and read back with PackageOf. The fake
 * engine records the files present at its start and deletes the completion atom on exit when told
 * to. Every run test ends by checking that no folder, file, lock or atom the run made is left.
 */
#include "StubSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "AgentSettings.h"
#include "GFileInfo.h"
#include "InetHTTP.h"
#include "MemoryFiles.h"
#include "PackBuild.h"
#include "PackFixtures.h"
#include "Process.h"
#include "Signature.h"
#include "UnPack.h"
#include "UserInterface.h"

namespace stub {

namespace {

// The cases sit on the decimal boundaries: 524288 bytes is 0.5 MB, below 1, so three decimals;
// 10485760 is exactly 10 MB and keeps two, because one decimal is only for values above 10;
// 20971520 is 20 MB and gets one. Negative counts and a single byte both print as 0.000.
TEST(MegabyteText, DecimalsByMagnitude) {
  const struct {
    int64_t bytes;
    const char* text;
  } cases[] = {{0, "0.000"},          {-5, "0.000"},          {524288, "0.500"},
               {1048576, "1.00"},     {5242880, "5.00"},      {10485760, "10.00"},
               {20971520, "20.0"},    {1073741824, "1024.0"}, {1, "0.000"}};
  for (const auto& c : cases) EXPECT_EQ(MegabyteText(c.bytes), c.text) << c.bytes;
}

// The cut ends before the next "/", so the space before that switch stays, and a switch at the end
// leaves a trailing space. Matching is case-sensitive, so "/spancdlvl=" survives. An empty switch
// changes nothing.
TEST(RemoveSwitch, CutsUpToTheNextSwitch) {
  EXPECT_EQ(RemoveSwitch("\"E.exe\" /SpanCdLvl=2 /TH_ID=_1", "/SpanCdLvl="), "\"E.exe\" /TH_ID=_1");
  EXPECT_EQ(RemoveSwitch("\"E.exe\" /TH_ID=_1 /SpanCdLvl=2", "/SpanCdLvl="), "\"E.exe\" /TH_ID=_1 ");
  EXPECT_EQ(RemoveSwitch("\"E.exe\" /spancdlvl=2", "/SpanCdLvl="), "\"E.exe\" /spancdlvl=2");
  EXPECT_EQ(RemoveSwitch("abc", ""), "abc");
}

// Cases cover three behaviours. A target folder with a trailing backslash gets no second one. The
// stub's arguments come before the entry's text after "*", and that text appears without its
// surrounding spaces. Parameters that already carry /OriginExe keep theirs and get no second one.
// Both span switches vanish with their values, and /AutoUpdateProg comes last only for an update
// agent.
TEST(EngineCommandLine, ContractWithTheEngine) {
  const std::string target = "C:\\Temp\\SETUP_1234";
  const std::string self = "C:\\Downloads\\setup-kolvar.exe";
  // A plain start of the shipped setup.
  EXPECT_EQ(EngineCommandLine(target, "Engine.exe*", "", "_77", self, false),
            "\"C:\\Temp\\SETUP_1234\\Engine.exe\" /TH_ID=_77 "
            "/OriginExe=\"C:\\Downloads\\setup-kolvar.exe\"");
  // "/hide" from the stub's command line and the entry's own parameters.
  EXPECT_EQ(EngineCommandLine(target + "\\", "Engine.exe* /LANG=ru ", "/hide", "_77", self, true),
            "\"C:\\Temp\\SETUP_1234\\Engine.exe\" /hide /LANG=ru /TH_ID=_77 "
            "/OriginExe=\"C:\\Downloads\\setup-kolvar.exe\" /AutoUpdateProg");
  // A second-level disk stub passes the first stub's path and the span
  // switches, which the engine never sees.
  EXPECT_EQ(EngineCommandLine(target, "Engine.exe*",
                              "/OriginExe=\"D:\\setup.exe\" /SpanCdLvl=2 /SpanDiskFName1=D:\\x.001",
                              "_9", self, false),
            "\"C:\\Temp\\SETUP_1234\\Engine.exe\" /OriginExe=\"D:\\setup.exe\" /TH_ID=_9");
}

// With empty own arguments no extra space follows the quoted copy path; ".001" is appended to the
// level-1 path inside its quotes.
TEST(SpanLevel2CommandLine, CarriesTheFirstPartAndTheOrigin) {
  EXPECT_EQ(SpanLevel2CommandLine("C:\\T\\SETUP_5\\Y_setup.exe", "/hide", "E:\\setup.exe"),
            "\"C:\\T\\SETUP_5\\Y_setup.exe\" /hide /SpanCdLvl=2 "
            "/SpanDiskFName1=\"E:\\setup.exe.001\" /OriginExe=\"E:\\setup.exe\"");
  EXPECT_EQ(SpanLevel2CommandLine("C:\\Y_s.exe", "", "E:\\s.exe"),
            "\"C:\\Y_s.exe\" /SpanCdLvl=2 /SpanDiskFName1=\"E:\\s.exe.001\" "
            "/OriginExe=\"E:\\s.exe\"");
}

// Traces: for system C with {100,100,100}, C starts at 0 and its own 100 replaces that; D and E
// are not strictly larger, so C stays. For system D with {300,200,300}, C's 300 beats D's starting
// 0 and E only ties, so C wins. System F with nothing free keeps F.
TEST(ChooseTempDrive, RoomiestFixedDriveWins) {
  const struct {
    char system;
    double free[3];
    char best;
  } cases[] = {
      {'C', {100, 200, 50}, 'D'}, {'C', {100, 100, 100}, 'C'}, {'C', {0, 0, 0}, 'C'},
      {'D', {300, 200, 300}, 'C'}, {'F', {0, 0, 0}, 'F'},      {'C', {0, 0, 10}, 'E'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseTempDrive(c.system, c.free), c.best) << c.system << c.free[0];
}

// A run that started no engine never ends with 0, unless the user declined.
TEST(ExitCodeWithoutEngine, EveryFailureHasItsCode) {
  // Closing the window counts as kExitCancelled even though extraction was also cancelled; a
  // cancel alone ends with 0. A failed write outranks failed checks. Failed checks alone mean
  // damage, and passing checks with nothing else wrong mean no engine ran.
  const struct {
    const char* name;
    bool windowClosed, cancelled, writeFailed, checksPassed;
    int code;
  } cases[] = {
      {"window closed for good", true, true, false, true, kExitCancelled},
      {"disk prompt cancelled", false, true, false, true, 0},
      {"a file not written", false, false, true, false, kExitWriteFailed},
      {"damaged package", false, false, false, false, kExitPackageDamaged},
      {"no engine, or a refused one", false, false, false, true, kExitEngineNotStarted},
  };
  for (const auto& c : cases) {
    TExtractResult x;
    x.Cancelled = c.cancelled;
    x.WriteFailed = c.writeFailed;
    x.ChecksPassed = c.checksPassed;
    EXPECT_EQ(ExitCodeWithoutEngine(c.windowClosed, x), c.code) << c.name;
  }
}

// The low 16 bits of 0x5C2E5000 are 0x5000, which is 20480. Ten names follow: the shared one, then
// "_4242", then "_4242_2" to "_4242_9". A trailing backslash on the temp folder is not doubled.
TEST(SetupFolderNames, SharedNameFirstThenTheProcessOwn) {
  const std::vector<std::string> names = SetupFolderNames("C:\\T", 0x5C2E5000, 4242);
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names[0], "C:\\T\\SETUP_20480");  // 10:00:00
  EXPECT_EQ(names[1], "C:\\T\\SETUP_20480_4242");
  EXPECT_EQ(names[2], "C:\\T\\SETUP_20480_4242_2");
  EXPECT_EQ(names[9], "C:\\T\\SETUP_20480_4242_9");
  EXPECT_EQ(SetupFolderNames("C:\\T\\", 0, 1)[0], "C:\\T\\SETUP_0");
}

// The match ignores case and a trailing backslash. After the exact number it accepts only "_" plus
// digits, once or twice. A shorter or longer number, a non-digit or empty suffix, another parent
// folder or a subfolder does not match.
TEST(IsSetupFolderOf, OnlyTheRunsOwnNames) {
  const struct {
    const char* dir;
    bool is;
  } cases[] = {
      {"C:\\T\\SETUP_20480", true},      {"c:\\t\\setup_20480\\", true},
      {"C:\\T\\SETUP_20480_77", true},   {"C:\\T\\SETUP_20480_77_3", true},
      {"C:\\T\\SETUP_2048", false},      {"C:\\T\\SETUP_204801", false},
      {"C:\\T\\SETUP_20480_x", false},   {"C:\\T\\SETUP_20480_", false},
      {"D:\\SETUP_20480", false},          {"C:\\T\\SETUP_20480\\sub", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSetupFolderOf(c.dir, "C:\\T", 0x5C2E5000), c.is) << c.dir;
}

TEST(AlternativeDriveFolder, TempInsideAnExistingTemp) {
  EXPECT_EQ(AlternativeDriveFolder('D', false), "D:\\TEMP");
  EXPECT_EQ(AlternativeDriveFolder('D', true), "D:\\TEMP\\TEMP");
}

// ---------------------------------------------------------------- TSetupFolders

const char kSetupExe[] = "E:\\setup.exe";
// Its low 16 bits give the suffix 20480 seen in every folder name below.
const uint32_t kSetupDate = 0x5C2E5000;  // SETUP_20480

// Each test starts with only the stub file, dated kSetupDate, and the C:\Temp folder. Made()
// therefore shows exactly what TSetupFolders left behind.
struct SetupFolders : ::testing::Test {
  TMemoryFileSystem files;
  TNoUserInterface ui;
  void SetUp() override {
    files.files[kSetupExe] = "MZ";
    files.dates[kSetupExe] = kSetupDate;
    files.folders.insert("C:\\Temp");
  }
  // Folders other than the ones a test staged.
  std::set<std::string> Made() const {
    std::set<std::string> made = files.folders;
    made.erase("C:\\Temp");
    return made;
  }
};

// Inside the scope the first name is made private and locked, and a repeated call returns the same
// folder. Leaving the scope must remove the folder with the file and subfolder added to it, and
// release the lock.
TEST_F(SetupFolders, RunFolderIsMadePrivateUnderItsLockAndGoesWithTheRun) {
  {
    TSetupFolders folders(files, ui, kSetupExe, 4242);
    const stub::TResultOf<std::string> folder = folders.RunFolder();
    ASSERT_TRUE(folder) << folder.Reason();
    EXPECT_EQ(folder.Value(), "C:\\Temp\\SETUP_20480");
    EXPECT_TRUE(files.privateFolders.count(folder.Value()));
    EXPECT_TRUE(files.locks.count("C:\\Temp\\SETUP_20480.lock"));
    // Asked again: the same folder, not a second one.
    EXPECT_EQ(folders.RunFolder().Value(), folder.Value());
    // Added after the folder was made, so the removal at the object's end has to go deep.
    files.files["C:\\Temp\\SETUP_20480\\Engine.exe"] = "MZ";
    files.folders.insert("C:\\Temp\\SETUP_20480\\sub");
  }
  EXPECT_EQ(Made(), std::set<std::string>());
  EXPECT_FALSE(files.FileExists("C:\\Temp\\SETUP_20480\\Engine.exe"));
  EXPECT_TRUE(files.locks.empty());
}

// The staged lock makes the first name another run's. The next name already exists with a file in
// it; the run must empty it and make it afresh, private. Afterwards only the other run's lock
// remains.
TEST_F(SetupFolders, AFolderAnotherRunHoldsGivesWayToTheNextName) {
  files.locks.insert("C:\\Temp\\SETUP_20480.lock");  // another live setup
  // A leftover of an earlier run under the next name: emptied and made afresh.
  files.folders.insert("C:\\Temp\\SETUP_20480_4242");
  files.files["C:\\Temp\\SETUP_20480_4242\\planted.dll"] = "x";
  {
    TSetupFolders folders(files, ui, kSetupExe, 4242);
    EXPECT_EQ(folders.RunFolder().Value(), "C:\\Temp\\SETUP_20480_4242");
    EXPECT_TRUE(files.privateFolders.count("C:\\Temp\\SETUP_20480_4242"));
    EXPECT_FALSE(files.FileExists("C:\\Temp\\SETUP_20480_4242\\planted.dll"));
  }
  EXPECT_EQ(Made(), std::set<std::string>());
  // The other run's lock is not this run's to release.
  EXPECT_EQ(files.locks, std::set<std::string>{"C:\\Temp\\SETUP_20480.lock"});
}

// The names are built from "C:\Temp\" with a trailing backslash; they equal the fixture's, so all
// ten are locked. RunFolder then fails with the file system's last error as its reason, and
// nothing is made.
TEST_F(SetupFolders, NoFolderOfItsOwnIsAFailureWithItsReason) {
  for (const std::string& name : SetupFolderNames("C:\\Temp\\", kSetupDate, 4242))
    files.locks.insert(name + ".lock");
  TSetupFolders folders(files, ui, kSetupExe, 4242);
  const stub::TResultOf<std::string> folder = folders.RunFolder();
  EXPECT_FALSE(folder);
  EXPECT_EQ(folder.Reason(), files.lastError);
  EXPECT_EQ(Made(), std::set<std::string>());
}

// The copy runs from a folder whose name fits kSetupDate, so IsSetupFolderOf accepts it and it is
// locked and used rather than a new name. Not handed over, it is removed at the end like a folder
// the run made.
TEST_F(SetupFolders, LevelTwoCopyTakesTheFolderItRunsFrom) {
  const std::string copy = "C:\\Temp\\SETUP_20480_77\\Y_setup.exe";
  files.folders.insert("C:\\Temp\\SETUP_20480_77");
  files.files[copy] = "MZ";
  files.dates[copy] = kSetupDate;
  {
    TSetupFolders folders(files, ui, copy, 4242);
    EXPECT_EQ(folders.RunFolder().Value(), "C:\\Temp\\SETUP_20480_77");
    EXPECT_TRUE(files.locks.count("C:\\Temp\\SETUP_20480_77.lock"));
  }
  EXPECT_EQ(Made(), std::set<std::string>());
}

// After HandOver the destructor leaves the run's folder, and it is the only folder made.
TEST_F(SetupFolders, HandedOverFolderStays) {
  std::string made;
  {
    TSetupFolders folders(files, ui, kSetupExe, 4242);
    made = folders.RunFolder().Value();
    folders.HandOver();
  }
  EXPECT_EQ(Made(), std::set<std::string>{made});
}

// With free space C 1000, D 9000 and E 5000: D wins when fixed, D:\TEMP existing moves the folder
// one level down, and a D: that is not fixed gives E. When only C: is fixed, the case expects ""
// because the best drive is the system drive.
TEST_F(SetupFolders, AlternativeFolderOnTheRoomiestFixedDrive) {
  const struct {
    const char* name;
    std::set<std::string> fixed;
    bool dTempExists;
    const char* prefix;  // of the alternative folder; "" for none
  } cases[] = {
      {"D: roomier", {"C:\\", "D:\\", "E:\\"}, false, "D:\\TEMP_"},
      {"inside an existing D:\\TEMP", {"C:\\", "D:\\"}, true, "D:\\TEMP\\TEMP_"},
      {"D: not a fixed drive", {"C:\\", "E:\\"}, false, "E:\\TEMP_"},
      {"only the system drive", {"C:\\"}, false, ""},
  };
  // A fresh disk per case, so no case sees another's folders or probes.
  for (const auto& c : cases) {
    TMemoryFileSystem disk;
    disk.files[kSetupExe] = "MZ";
    disk.fixedDrives = c.fixed;
    disk.driveFree = {{'C', 1000}, {'D', 9000}, {'E', 5000}};
    if (c.dTempExists) disk.folders.insert("D:\\TEMP");
    const std::set<std::string> before = disk.folders;
    {
      TSetupFolders folders(disk, ui, kSetupExe, 4242);
      const std::string alternative = folders.AlternativeFolder();
      if (*c.prefix) {
        EXPECT_EQ(alternative.rfind(c.prefix, 0), 0u) << c.name << ": " << alternative;
        EXPECT_TRUE(disk.privateFolders.count(alternative)) << c.name;
      } else {
        EXPECT_EQ(alternative, "") << c.name;
      }
      // A second call must return the same string, not make a second folder.
      EXPECT_EQ(folders.AlternativeFolder(), alternative) << c.name << ": made once";
    }
    // The probes of the search and the alternative folder are all gone.
    EXPECT_EQ(disk.folders, before) << c.name;
    // Only the stub file may remain; any probe file the drive search wrote must be gone.
    EXPECT_TRUE(disk.files.count(kSetupExe)) << c.name;
    EXPECT_EQ(disk.files.size(), 1u) << c.name;
  }
}

// Builds a one-part package from a manifest holding only `options` and `languages`, then reads
// that part from memory. TempSpaceQuestion needs nothing else from a package.
TGFileInfo ReaderWith(uint8_t options, std::vector<TLanguageEntry> languages = {}) {
  TManifest m;
  m.Options = options;
  m.Languages = languages;
  std::vector<TPart> parts;
  TBuildReport report;
  std::string error;
  EXPECT_TRUE(BuildPackage(m, packfix::Stub(), parts, report, error)) << error;
  TMemorySource src(parts.at(0).Bytes);
  return TGFileInfo(src);
}

std::string English() { return "English"; }

// The language source is set to English and the chosen language reset, so the texts are the
// English ones. Both are restored at the end for later tests. The drive letter comes from the
// target folder in upper case, as in "(C:)" from "c:\t". Needing 1000 bytes with 5000000 free and
// no note asks nothing.
TEST(TempSpaceQuestion, NoteOnlyWhenAskedOrShort) {
  SetUserLanguageSource(English);
  ResetChosenLanguage();
  TGFileInfo quiet = ReaderWith(0);
  EXPECT_EQ(TempSpaceQuestion(quiet, "c:\\t", 1000, 5000000), "");
  // Needed equal to free counts as short.
  EXPECT_EQ(TempSpaceQuestion(quiet, "c:\\t", 524288, 524288),
            "Limited Free Space on your Temp Drive! (C:)<P>"
            "<P>Estimated space required on your Temp drive is: <T>  0.500 MB<P>"
            "Free space available on your Temp drive is: <T>  0.500 MB<P>"
            "<P>Continue with Setup?<P>");
  // Option 1 adds the note even with nothing needed; only its first 59 characters are compared.
  TGFileInfo noted = ReaderWith(1);  // the temporary-drive note option
  EXPECT_EQ(TempSpaceQuestion(noted, "d:\\t", 0, 20971520).substr(0, 59),
            "Zorvan will extract files to your Temp Drive (D:)<P><P>Esti");
  ResetChosenLanguage();
  SetUserLanguageSource(nullptr);
}

// ---------------------------------------------------------------- the run in memory

const char kOwnExe[] = "E:\\Dl\\setup.exe";
// The first folder name under C:\Temp for kSetupDate, which OwnStub gives the stub.
const char kRunFolder[] = "C:\\Temp\\SETUP_20480";

// The setup run's world: files in memory, a user who answers from a script,
// a network that serves what `server` holds, and an engine that records how
// it was started and what it found.
struct RunWorld : TNoUserInterface, TMemoryFileSystem, TNetwork, TProcesses, TSignatureCrypto {
  // Base classes and `settings` are built before `run`, which binds its references to them. The
  // one object then serves as every interface of the run.
  MemoryIniStore settings;
  TSetupRun run{*this, *this, *this, *this, *this, settings};
  std::vector<std::string> boxes;      // errors, questions and disk prompts, in order
  std::vector<bool> answers;           // for each question or prompt in turn; No when none left
  std::vector<std::string> started;    // command lines, engines and others
  std::vector<std::string> engineSaw;  // the files when the engine started
  bool atomAtStart = false;            // the completion atom was there for it
  uint32_t engineExit = 7;
  bool engineStarts = true;
  bool engineCompletes = true;  // it deletes the completion atom
  std::map<std::string, int> atoms;
  std::map<std::string, std::string> server;  // url -> body
  std::vector<std::string> downloads;

  // C:\Temp and E:\Dl are the only folders ExpectNothingLeft accepts afterwards.
  RunWorld() {
    run.ownExePath = kOwnExe;
    run.processId = 4242;
    run.threadToken = "_7";
    folders.insert("C:\\Temp");
    folders.insert("E:\\Dl");
  }

  // Takes the next scripted answer. When none are left the answer is No, so an unscripted prompt
  // declines.
  bool Answer() {
    const bool a = !answers.empty() && answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return a;
  }
  void ErrorBox(int, const std::string& text, const std::string&, int,
                const std::string&) override {
    boxes.push_back("error: " + text);
  }
  bool ConfirmYesNo(int, const std::string& text, const std::string&, int,
                    const std::string&) override {
    boxes.push_back("question: " + text);
    return Answer();
  }
  bool ConfirmOkCancel(int, const std::string& text, const std::string&, int,
                       const std::string&) override {
    boxes.push_back("prompt: " + text);
    return Answer();
  }

  TResult connection;  // what InternetConnected says
  TResult InternetConnected() override { return connection; }
  int64_t HttpFileSize(const std::string&) override { return -1; }
  // An empty target returns the body in `content`. Otherwise it is written to the in-memory files,
  // where the run later finds the downloaded setup.
  TResult Download(const std::string& url, const std::string& target, std::string& content,
                   const TProgress&, uint64_t) override {
    downloads.push_back(url);
    auto it = server.find(url);
    if (it == server.end()) return TResult::Fail("HTTP 404");
    if (target.empty())
      content = it->second;
    else
      WriteFile(target, it->second, 0, false);
    return TResult::Ok();
  }
  void SetAbort(bool) override {}
  bool AbortRequested() override { return false; }

  bool IsProgramRunning(const std::string&) override { return false; }
  void CloseProgram(const std::string&) override {}
  void QuitProgram(const std::string&) override {}
  void TerminateProgram(const std::string&) override {}
  void WaitProgramExit(const std::string&) override {}
  // Records the command and reports a start without running anything.
  bool StartProgram(const std::string& command, bool) override {
    started.push_back(command);
    return true;
  }
  // Plays the engine's side of the atom contract: on exit it deletes the atom for token "_7" when
  // engineCompletes is set, then returns engineExit.
  struct Engine : TStartedProgram {
    explicit Engine(RunWorld& w) : w(w) {}
    uint32_t WaitExit() override {
      if (w.engineCompletes) w.atoms.erase("AutoUpdateAtomTokenByZorvan_7");
      return w.engineExit;
    }
    RunWorld& w;
  };
  // A failed start records the command but yields no engine. A successful one snapshots every file
  // name and whether the atom already existed, so the run must put the atom before starting.
  stub::TResultOf<std::unique_ptr<TStartedProgram>> StartWatched(const std::string& command,
                                                                 bool) override {
    started.push_back(command);
    if (!engineStarts) return stub::TResult::Fail("The system cannot find the file specified.");
    for (const auto& f : files) engineSaw.push_back(f.first);
    atomAtStart = atoms.count("AutoUpdateAtomTokenByZorvan_7") != 0;
    return std::unique_ptr<TStartedProgram>(new Engine(*this));
  }
  void WaitWindowGone(const std::string&) override {}
  // Atoms are counted: each put raises the count, and each take lowers it and erases it at zero.
  // Taking an absent atom returns false.
  void PutAtom(const std::string& name) override { ++atoms[name]; }
  bool TakeAtom(const std::string& name) override {
    auto it = atoms.find(name);
    if (it == atoms.end()) return false;
    if (--it->second == 0) atoms.erase(it);
    return true;
  }

  // No run here carries digests or a publisher key: the crypto is never asked.
  TResultOf<TDigest> Sha256(const TByteSource&) override {
    return TResult::Fail("no crypto in this test");
  }
  TResultOf<TSignatureFit> VerifyP256(const TPublicKey&, const TDigest&,
                                      const TSignatureValue&) override {
    return TResult::Fail("no crypto in this test");
  }

  // What the run left behind: folders, files and locks beyond those given.
  void ExpectNothingLeft(const std::set<std::string>& filesGiven) {
    EXPECT_EQ(folders, (std::set<std::string>{"C:\\Temp", "E:\\Dl"}));
    std::set<std::string> left;
    for (const auto& f : files) left.insert(f.first);
    EXPECT_EQ(left, filesGiven);
    EXPECT_TRUE(locks.empty());
    EXPECT_TRUE(atoms.empty());
  }
};

// With `start` the file becomes the engine entry, and `args` become the text after its "*". That
// is why the engine line carries "/hide /x".
TManifestFile PackFile(const std::string& name, bool start = false, const std::string& args = "") {
  TManifestFile f;
  f.Source = name;
  f.Name = name;
  f.Start = start;
  f.Args = args;
  return f;
}

// A setup of a text file and an engine ("*" with "/x"); the parts it makes.
std::vector<TPart> SetupParts(uint64_t partSize = 0, const std::string& webToken = "") {
  // 6000 bytes of noise in 1024-byte records give several records. A nonzero part size can thus
  // split the package into a disk set. A web token fills the web fields a web stub compares
  // against.
  packfix::Sources()["a.txt"] = packfix::Noise(6000, 1);
  packfix::Sources()["Engine.exe"] = "MZ engine";
  TManifest m;
  m.FileDate = "2026-12-16 10:00:00";
  m.Compression = 0;
  m.RecordSize = 1024;  // several records, so a small part size makes a set
  m.PartSize = partSize;
  if (!webToken.empty()) {
    m.HasWeb = true;
    m.WebURL = "http://dl.example/kolvar";
    m.WebFileName = "setup-kolvar.exe";
    m.WebToken = webToken;
  }
  m.Files = {PackFile("a.txt"), PackFile("Engine.exe", true, "/x")};
  std::vector<TPart> parts;
  TBuildReport report;
  std::string error;
  EXPECT_TRUE(BuildPackage(m, packfix::Stub(), parts, report, error, packfix::LoadFromMap))
      << error;
  return parts;
}

// A run's world with the stub at kOwnExe carrying `package`, run hidden
// ("/hide").
struct OwnStub {
  RunWorld w;
  std::unique_ptr<TGFileInfo> own;
  explicit OwnStub(const std::string& package) {
    w.files[kOwnExe] = package;
    w.dates[kOwnExe] = kSetupDate;
    own.reset(new TGFileInfo(PackageOf(w, kOwnExe)));
    w.run.ownPackage = own.get();
    w.run.hidden = true;
    w.run.arguments = "/hide";
  }
  bool EngineSaw(const std::string& path) const {
    return std::find(w.engineSaw.begin(), w.engineSaw.end(), path) != w.engineSaw.end();
  }
};

TEST(SetupRun, ExtractsStartsTheEngineTakesItsExitCodeAndRemovesTheFolder) {
  OwnStub t(SetupParts().at(0).Bytes);
  RunWorld& w = t.w;
  RunOwnSetup(w.run);
  ASSERT_EQ(w.started.size(), 1u);
  EXPECT_EQ(w.started[0].rfind("\"" + std::string(kRunFolder) + "\\Engine.exe\" /hide /x", 0), 0u)
      << w.started[0];
  EXPECT_NE(w.started[0].find(" /TH_ID=_7 /OriginExe=\"E:\\Dl\\setup.exe\""), std::string::npos)
      << w.started[0];
  EXPECT_TRUE(t.EngineSaw(std::string(kRunFolder) + "\\a.txt"));
  EXPECT_TRUE(t.EngineSaw(std::string(kRunFolder) + "\\Engine.exe"));
  EXPECT_EQ(w.run.exitCode, 7);
  EXPECT_EQ(w.boxes, std::vector<std::string>());
  w.ExpectNothingLeft({kOwnExe});
}

// The run counts as completed only when the engine deleted the atom it was
// given; either way the atom and the folder are gone afterwards.
TEST(SetupRun, CompletedOnlyWhenTheEngineTookTheAtom) {
  // `completed` starts opposite to the expectation, so only RunSetup's result can make the check
  // pass. The folders live in an inner scope, so their removal happens before ExpectNothingLeft.
  for (const bool completes : {true, false}) {
    SCOPED_TRACE(completes ? "engine completed" : "engine ended without completing");
    OwnStub t(SetupParts().at(0).Bytes);
    RunWorld& w = t.w;
    w.engineCompletes = completes;
    bool completed = !completes;
    {
      TSetupFolders folders(w, w, kOwnExe, w.run.processId);
      // Empty agent name, foregroundOp false and no extra parameters: the plain start of the own
      // package.
      completed = RunSetup(w.run, folders, *t.own, kOwnExe, "", false, "");
    }
    EXPECT_TRUE(w.atomAtStart);
    EXPECT_EQ(completed, completes);
    EXPECT_EQ(w.run.exitCode, 7);
    w.ExpectNothingLeft({kOwnExe});
  }
}

TEST(SetupRun, EveryEndWithoutTheEngineHasItsCodeAndLeavesNothing) {
  const struct {
    const char* name;
    // For example 3000 flips the byte 3000 from the end of the first part, which the run reports
    // as a bad CRC.
    int damageAt;  // a byte of the package flipped from its end; 0: none
    bool multiPart, engineStarts;
    std::vector<bool> answers;
    int code;
    const char* box;  // the start of the one box shown, or none
  } cases[] = {
      {"damaged package", 3000, false, true, {}, kExitPackageDamaged, "error: Bad CRC!"},
      {"disk prompt cancelled", 0, true, true, {false}, 0, "prompt: Please insert <B>DISK #2"},
      {"engine cannot be started", 0, false, false, {}, kExitEngineNotStarted, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A part size of 6048 splits the package into at least two parts. Only the first is stored as
    // the stub, so the run prompts for disk 2, and the scripted No cancels it with code 0.
    std::vector<TPart> parts = SetupParts(c.multiPart ? 2048 + 4000 : 0);
    if (c.multiPart) {
      ASSERT_GE(parts.size(), 2u);
    }
    std::string first = parts.at(0).Bytes;
    if (c.damageAt) first[first.size() - c.damageAt] ^= 0x55;
    OwnStub t(first);
    RunWorld& w = t.w;
    w.engineStarts = c.engineStarts;
    w.answers = c.answers;
    RunOwnSetup(w.run);
    EXPECT_EQ(w.run.exitCode, c.code);
    if (c.box) {
      ASSERT_EQ(w.boxes.size(), 1u);
      EXPECT_EQ(w.boxes[0].rfind(c.box, 0), 0u) << w.boxes[0];
    } else {
      EXPECT_EQ(w.boxes, std::vector<std::string>());
    }
    // The first two cases end before any start; the third records its one failed attempt.
    EXPECT_EQ(w.started.size(), c.engineStarts ? 0u : 1u);
    w.ExpectNothingLeft({kOwnExe});
  }
}

// A web stub that fetches "setup-kolvar.exe" from `url`, always, with the
// web token "webtok"; `confirm`: it asks before the download.
std::string WebStub(const std::string& url, bool confirm = false) {
  // ConfirmDownload makes a visible run ask before downloading; AlwaysDownload is the string "1".
  TManifest m;
  m.ConfirmDownload = confirm;
  m.FileDate = "2026-12-16 10:00:00";
  m.WebInstall = true;
  m.HasWeb = true;
  m.WebURL = url;
  m.WebFileName = "setup-kolvar.exe";
  m.AlwaysDownload = "1";
  m.WebToken = "webtok";
  std::vector<TPart> parts;
  TBuildReport report;
  std::string error;
  EXPECT_TRUE(BuildPackage(m, packfix::Stub(), parts, report, error, packfix::LoadFromMap))
      << error;
  return parts.empty() ? std::string() : parts[0].Bytes;
}

// The server key is the web URL + "/" + the file name. A token other than the stub's gets "Bad
// Secret Token!", an empty server gets the 404 reason, and no connection gets the offline reason
// appended to the message; none of these starts anything. Only a visible run asks, so the declined
// case clears `hidden`.
TEST(SetupRun, WebInstallDownloadsChecksTheTokenRunsTheSetupAndCleansUp) {
  const std::string url = "http://dl.example/kolvar";
  const struct {
    const char* name;
    const char* token;  // of the setup on the server; null: nothing there
    bool declined;      // a visible run asks before the download; the user says no
    bool online;
    int code;
    const char* box;  // the error box; null: none
  } cases[] = {
      {"its own setup", "webtok", false, true, 7, nullptr},
      {"a foreign setup", "othertok", false, true, kExitWebSetupFailed,
       "error: Bad Secret Token!"},
      {"nothing on the server", nullptr, false, true, kExitWebSetupFailed, "error: HTTP 404"},
      {"the download declined", "webtok", true, true, 0, nullptr},
      {"no connection", "webtok", false, false, kExitWebSetupFailed,
       "error: No valid Internet Connection.<p>Can not Download File!<P><P>offline"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OwnStub t(WebStub(url, c.declined));
    RunWorld& w = t.w;
    if (c.declined) w.run.hidden = false;
    if (!c.online) w.connection = TResult::Fail("offline");
    // The served setup is a whole package built with the case's token; run, its engine exits with
    // 7.
    if (c.token) w.server[url + "/setup-kolvar.exe"] = SetupParts(0, c.token).at(0).Bytes;
    RunOwnSetup(w.run);
    // Only an online run that was not declined reaches Download; offline and declined runs fetch
    // nothing.
    const bool fetches = c.online && !c.declined;
    EXPECT_EQ(w.downloads,
              fetches ? std::vector<std::string>{url + "/setup-kolvar.exe"}
                      : std::vector<std::string>());
    EXPECT_EQ(w.run.exitCode, c.code);
    if (c.box) {
      ASSERT_EQ(w.boxes.size(), 1u);
      EXPECT_EQ(w.boxes[0].rfind(c.box, 0), 0u) << w.boxes[0];
      EXPECT_TRUE(w.started.empty());
    } else if (c.declined) {
      // The question, and no error box after it.
      ASSERT_EQ(w.boxes.size(), 1u);
      EXPECT_EQ(w.boxes[0].rfind("question: ", 0), 0u) << w.boxes[0];
      EXPECT_TRUE(w.started.empty());
    } else {
      EXPECT_EQ(w.boxes, std::vector<std::string>());
      ASSERT_EQ(w.started.size(), 1u);
      EXPECT_TRUE(t.EngineSaw(std::string(kRunFolder) + "\\a.txt"));
      // The checked download took the setup's name before it ran.
      EXPECT_TRUE(t.EngineSaw("C:\\Temp\\setup-kolvar.exe"));
    }
    // The download, its private file and the run's folder: all gone.
    w.ExpectNothingLeft({kOwnExe});
  }
}

}  // namespace

}  // namespace stub
