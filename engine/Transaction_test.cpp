#include "Transaction.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ScriptText.h"

namespace engine {
namespace {

const OsError kAlreadyExists = 183;  // ERROR_ALREADY_EXISTS
const OsError kSharing = 32;         // ERROR_SHARING_VIOLATION

// A file system in memory. Every change counts as a step; a test makes step
// `failAt` fail (a write or copy leaves half its bytes, as a full disk does),
// or freezes everything after step `cutAfter`, as if the process had been
// ended there: the code under test runs on, but nothing it does lands.
// Paths on different drive letters lie on different volumes.
class TMemoryOps : public TFileOps {
 public:
  std::map<std::wstring, std::string> files;  // full path -> bytes
  std::set<std::wstring> folders;
  std::set<std::wstring> held;  // open elsewhere without sharing: no rename, no removal
  int steps = 0;
  int failAt = -1;
  int cutAfter = -1;

  bool Exists(const std::wstring& path) override { return files.count(path) != 0; }
  bool SizeOf(const std::wstring& path, unsigned long long& size) override {
    if (!Exists(path)) return false;
    size = files[path].size();
    return true;
  }
  bool Read(const std::wstring& path, std::string& bytes) override {
    if (!Exists(path)) return false;
    bytes = files[path];
    return true;
  }
  OsError Write(const std::wstring& path, const std::string& bytes) override {
    if (Frozen()) return 0;
    if (held.count(path)) return kSharing;
    if (Fails()) {
      files[path] = bytes.substr(0, bytes.size() / 2);
      return kErrorDiskFull;
    }
    files[path] = bytes;
    return 0;
  }
  OsError Move(const std::wstring& from, const std::wstring& to, bool replace) override {
    if (Frozen()) return 0;
    if (!Exists(from)) return kErrorFileNotFound;
    if (held.count(from) || held.count(to)) return kSharing;
    if (Exists(to) && !replace) return kAlreadyExists;
    if (from[0] != to[0]) return kErrorNotSameVolume;
    if (Fails()) return kErrorDiskFull;
    files[to] = files[from];
    files.erase(from);
    return 0;
  }
  OsError Copy(const std::wstring& from, const std::wstring& to) override {
    if (Frozen()) return 0;
    if (!Exists(from)) return kErrorFileNotFound;
    if (held.count(to)) return kSharing;
    if (Fails()) {
      files[to] = files[from].substr(0, files[from].size() / 2);
      return kErrorDiskFull;
    }
    files[to] = files[from];
    return 0;
  }
  OsError Remove(const std::wstring& path) override {
    if (Frozen()) return 0;
    if (!Exists(path)) return kErrorFileNotFound;
    if (held.count(path)) return kSharing;
    if (Fails()) return kSharing;
    files.erase(path);
    return 0;
  }
  void RemoveEmptyFolder(const std::wstring& path) override {
    if (Frozen() || !In(path).empty()) return;
    folders.erase(path);
  }
  std::wstring Reason(OsError code) override { return L"error " + std::to_wstring(code); }

  // A step of the caller's (the finish); false once frozen.
  bool Step() { return !Frozen(); }
  // The files directly in `folder`: name -> bytes.
  std::map<std::wstring, std::string> In(const std::wstring& folder) const {
    std::map<std::wstring, std::string> out;
    for (const auto& f : files)
      if (f.first.rfind(folder + L"\\", 0) == 0 &&
          f.first.find(L'\\', folder.size() + 1) == std::wstring::npos)
        out[f.first.substr(folder.size() + 1)] = f.second;
    return out;
  }

 private:
  bool Frozen() {
    if (cutAfter >= 0 && steps >= cutAfter) return true;
    ++steps;
    return false;
  }
  bool Fails() { return steps == failAt; }
};

typedef std::map<std::wstring, std::string> Folder;

const wchar_t kTarget[] = L"C:\\Apps\\Kolvar";
const wchar_t kExtracted[] = L"C:\\Temp\\SETUP_1";
const wchar_t kOtherVolume[] = L"D:\\SETUP_1";

// Release 1 as installed, and what release 2's run puts in: program files
// from the extraction folder, one that release 1 did not have, the
// uninstaller (kept in place) and the record written by the engine.
const Folder kRelease1 = {{L"kolvar.exe", "kolvar 1"},
                          {L"help.chm", "help 1"},
                          {L"example.ini", "the user's"},
                          {L"uninstall.exe", "engine 1"},
                          {L"uninstall.dat", "record 1"}};
const Folder kRelease2 = {{L"kolvar.exe", "kolvar 2, larger"},
                          {L"help.chm", "help 2"},
                          {L"news.txt", "new in 2"},
                          {L"example.ini", "the user's"},
                          {L"uninstall.exe", "engine 2"},
                          {L"uninstall.dat", "record 2"}};

struct Scenario {
  TMemoryOps ops;
  std::vector<TNewFile> files;
  std::wstring source;
  int finished = 0;  // finish calls that landed
  Journal plan;

  // `installed`: release 1 is in the folder (an update), else a fresh
  // install into a folder the run makes.
  Scenario(bool installed, const std::wstring& from = kExtracted) : source(from) {
    if (installed) {
      for (const auto& f : kRelease1) ops.files[std::wstring(kTarget) + L"\\" + f.first] = f.second;
    } else {
      plan.madeFolders = {kTarget};
    }
    ops.folders.insert(kTarget);
    for (const wchar_t* name : {L"kolvar.exe", L"help.chm", L"news.txt"}) {
      ops.files[source + L"\\" + name] = kRelease2.at(name);
      TNewFile f;
      f.name = name;
      f.from = source + L"\\" + name;
      f.movable = true;
      files.push_back(f);
    }
    if (!installed) {
      ops.files[source + L"\\example.ini"] = "the user's";
      files.push_back({L"example.ini", source + L"\\example.ini", "", true, false});
    }
    ops.files[source + L"\\Engine.exe"] = "engine 2";
    files.push_back({L"uninstall.dat", L"", "record 2", false, false});
    files.push_back({L"uninstall.exe", source + L"\\Engine.exe", "", false, true});
    plan.finish = {{L"Id", L"Kolvar"}, {L"Version", L"2"}};
  }
  FinishFn Finish() {
    return [this](const Journal& j) {
      EXPECT_EQ(FinishValue(j, L"Version"), L"2");
      if (ops.Step()) ++finished;
    };
  }
  bool Run(TxnError& error) { return TReplaceRun(ops, kTarget).Run(plan, files, Finish(), error); }
  RecoveryResult Recover(TxnError& error) { return engine::Recover(ops, kTarget, Finish(), error); }
  Folder Target() const { return ops.In(kTarget); }
};

std::string Names(const Folder& folder) {
  std::string out;
  for (const auto& f : folder) out += ToUtf8(f.first) + " ";
  return out;
}

TEST(Transaction, AnUpdateMovesFromTheSameVolumeAndCopiesFromAnother) {
  for (const wchar_t* from : {kExtracted, kOtherVolume}) {
    SCOPED_TRACE(ToUtf8(from));
    Scenario s(true, from);
    TxnError error;
    ASSERT_TRUE(s.Run(error)) << ToUtf8(error.Text(s.ops));
    EXPECT_EQ(s.Target(), kRelease2) << "left: " << Names(s.Target());
    EXPECT_EQ(s.finished, 1);
    // Moved out of the extraction folder on the same volume, so every byte
    // is written once; copied across volumes. The engine stays either way.
    Folder left = s.ops.In(from);
    EXPECT_EQ(left.count(L"kolvar.exe"), from == kOtherVolume ? 1u : 0u);
    EXPECT_EQ(left.count(L"Engine.exe"), 1u);
  }
}

// Any single step failing (a full disk, a held file) gives back exactly what
// was there: release 1 for an update, nothing and no folder for a fresh
// install; the moved files return to the extraction folder, so the user can
// try again. A failure only after every file is in place (a backup that
// cannot go) leaves release 2.
TEST(Transaction, AFailureAtAnyStepLeavesTheEarlierReleaseWhole) {
  for (bool installed : {true, false}) {
    Scenario clean(installed);
    TxnError error;
    ASSERT_TRUE(clean.Run(error));
    const int steps = clean.ops.steps;
    for (int n = 1; n <= steps; ++n) {
      SCOPED_TRACE((installed ? "update, step " : "fresh install, step ") + std::to_string(n));
      Scenario s(installed);
      const Folder extracted = s.ops.In(kExtracted);
      s.ops.failAt = n;
      const bool done = s.Run(error);
      // A journal that could not be removed after the last file was put in
      // place is completed again by the next run.
      EXPECT_EQ(s.Recover(error), done && n == steps ? RecoveryResult::kRolledForward
                                                     : RecoveryResult::kNothing);
      if (done) {
        EXPECT_GE(s.finished, 1);
        Folder target = s.Target();
        // Only a backup may stay behind, next to a whole release 2.
        for (auto it = target.begin(); it != target.end();)
          it = it->first.size() > 7 && it->first.substr(it->first.size() - 7) == L".backup"
                   ? target.erase(it)
                   : ++it;
        EXPECT_EQ(target, kRelease2);
        continue;
      }
      EXPECT_FALSE(error.path.empty());
      EXPECT_EQ(s.finished, 0);
      EXPECT_EQ(s.Target(), installed ? kRelease1 : Folder()) << "left: " << Names(s.Target());
      EXPECT_EQ(s.ops.folders.count(kTarget), installed ? 1u : 0u) << "the made folder stayed";
      EXPECT_EQ(s.ops.In(kExtracted), extracted);
    }
  }
}

// The process ended after any step, then the next run's recovery (itself
// ended after any of its steps, then run again): the folder holds one whole
// release, and the finish has run for release 2 exactly when it is there. Once
// a cut run is completed, every later cut is completed too. The
// uninstaller, which runs the recovery, is never missing, and never has to
// be put back once it is new.
TEST(Transaction, ACutRunIsFinishedWholeByTheNextRun) {
  for (bool installed : {true, false}) {
    Scenario clean(installed);
    TxnError error;
    ASSERT_TRUE(clean.Run(error));
    const int steps = clean.ops.steps;
    bool forward = false;
    for (int n = 1; n < steps; ++n) {
      Scenario cut(installed);
      cut.ops.cutAfter = n;
      cut.Run(error);
      const std::wstring uninstaller = std::wstring(kTarget) + L"\\uninstall.exe";
      if (installed) {
        EXPECT_TRUE(cut.ops.Exists(uninstaller)) << n;
      }
      // The uninstaller runs the recovery of its folder and cannot put back
      // its own running file: once it is new, the run must be completed.
      const bool newUninstaller = cut.ops.Exists(uninstaller) && cut.ops.files[uninstaller] == "engine 2";
      // The recovery, cut after each of its own steps, then run whole.
      for (int m = 1;; ++m) {
        SCOPED_TRACE((installed ? "update cut after step " : "fresh install cut after step ") +
                     std::to_string(n) + ", recovery cut after step " + std::to_string(m));
        Scenario s(installed);
        s.ops.files = cut.ops.files;
        s.finished = cut.finished;
        s.ops.cutAfter = m;
        s.Recover(error);
        const bool recoveryDone = s.ops.steps < m;
        s.ops.cutAfter = -1;
        const RecoveryResult result = s.Recover(error);
        ASSERT_NE(result, RecoveryResult::kFailed) << ToUtf8(error.Text(s.ops));
        EXPECT_EQ(s.Recover(error), RecoveryResult::kNothing);
        const Folder target = s.Target();
        if (target == kRelease2) {
          EXPECT_GE(s.finished, 1) << "release 2 without its finish";
          forward = true;
        } else {
          EXPECT_FALSE(installed && newUninstaller) << "the new uninstaller had to be put back";
          EXPECT_FALSE(forward) << "undone after a later cut was completed";
          EXPECT_EQ(target, installed ? kRelease1 : Folder()) << "left: " << Names(target);
          EXPECT_EQ(s.finished, 0);
        }
        if (recoveryDone) break;
      }
    }
    EXPECT_TRUE(forward) << "no cut run was completed";
  }
}

// A file the new release replaces is held open without sharing: it cannot be
// renamed. First or last in order, the run fails on it and release 1 stays.
// A held file that the undo must restore keeps the journal for the next run.
TEST(Transaction, AHeldFileStopsTheRunAndAHeldRestoreKeepsTheJournal) {
  for (const wchar_t* heldName : {L"kolvar.exe", L"uninstall.dat"}) {
    SCOPED_TRACE(ToUtf8(heldName));
    Scenario s(true);
    const std::wstring held = std::wstring(kTarget) + L"\\" + heldName;
    s.ops.held.insert(held);
    TxnError error;
    EXPECT_FALSE(s.Run(error));
    EXPECT_EQ(error.path, held);
    EXPECT_EQ(error.code, kSharing);
    EXPECT_EQ(s.Target(), kRelease1) << "left: " << Names(s.Target());
  }

  // A cut run had put release 2's program in place; the user started it
  // from there, so the recovery cannot put release 1's back: it fails on it
  // and keeps the journal. Once the program has ended, the next run restores.
  Scenario s(true);
  const std::wstring program = std::wstring(kTarget) + L"\\kolvar.exe";
  s.ops.files[program + kBackupSuffix] = "kolvar 1";
  s.ops.files[program] = "kolvar 2, larger";
  Journal j;
  j.state = JournalState::kReplacing;
  j.files = {{L"kolvar.exe", true, false}, {L"news.txt", false, false}};
  s.ops.files[std::wstring(kTarget) + L"\\news.txt" + kStagedSuffix] = "new in 2";
  ASSERT_EQ(WriteJournal(s.ops, kTarget, j), 0u);
  s.ops.held = {program};
  TxnError error;
  EXPECT_EQ(s.Recover(error), RecoveryResult::kFailed);
  EXPECT_EQ(error.path, program);
  EXPECT_TRUE(s.ops.Exists(std::wstring(kTarget) + L"\\" + kJournalName));
  s.ops.held.clear();
  EXPECT_EQ(s.Recover(error), RecoveryResult::kRolledBack);
  EXPECT_EQ(s.Target(), kRelease1) << "left: " << Names(s.Target());
}

TEST(Transaction, TheJournalReadsBackAndRefusesWhatItCannotTrust) {
  Journal j;
  j.state = JournalState::kReplacing;
  j.madeFolders = {L"C:\\Apps\\\u041a\u043e\u043b\u044c\u0432\u0430\u0440", L"C:\\Apps"};
  j.files = {{L"kolvar.exe", true, false}, {L"news.txt", false, false},
             {L"uninstall.exe", true, true}};
  j.finish = {{L"Id", L"Kolvar"}, {L"Shortcut", L"C:\\Start\\K.lnk|kolvar.exe|"},
              {L"Shortcut", L"C:\\Start\\U.lnk|kolvar-update.exe|/TEST=2"}};
  Journal back;
  std::string error;
  ASSERT_TRUE(ParseJournal(JournalText(j), back, error)) << error;
  EXPECT_EQ(back.state, JournalState::kReplacing);
  EXPECT_EQ(back.madeFolders, j.madeFolders);
  ASSERT_EQ(back.files.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.files[i].name, j.files[i].name);
    EXPECT_EQ(back.files[i].existed, j.files[i].existed);
    EXPECT_EQ(back.files[i].keepInPlace, j.files[i].keepInPlace);
  }
  EXPECT_EQ(FinishValues(back, L"shortcut"),
            (std::vector<std::wstring>{L"C:\\Start\\K.lnk|kolvar.exe|",
                                       L"C:\\Start\\U.lnk|kolvar-update.exe|/TEST=2"}));
  EXPECT_EQ(FinishValue(back, L"Id"), L"Kolvar");

  const char* refused[] = {
      "New=kolvar.exe\r\n",                         // no state
      "State=Halfway\r\n",                          // unknown state
      "State=Placed\r\nReplace=..\\boot.ini\r\n",   // not a plain name
      "State=Placed\r\nNew=C:\\x.exe\r\n",
      "State=Placed\r\nDelete=kolvar.exe\r\n",      // unknown key
      "State=Placed\r\n[Other]\r\nId=x\r\n",        // unknown section
  };
  for (const char* text : refused) EXPECT_FALSE(ParseJournal(text, back, error)) << text;
}

}  // namespace
}  // namespace engine
