// libFuzzer target of the agent's two settings files as the agent reads
// them: the .original file and the information file (fetched from the
// publisher's server) are arbitrary INI texts, read through a store with the
// private-profile rules (IniTextValue); every accessor of AgentSettings is
// asked, the transient settings list is applied, and the update decision
// (due check, pre-check question, GetOkToPerformAU) runs over the result.
//
// Input: .original text \x1F information text \x1F transient list; the last
// byte picks the clock and the test mode.
#include <map>
#include <string>
#include <vector>

#include "AUDecision.h"
#include "AgentSettings.h"
#include "FuzzInput.h"
#include "InetHTTP.h"
#include "MemoryFiles.h"
#include "Signature.h"
#include "TestMode.h"
#include "UserInterface.h"
#include "Clock.h"

using namespace stub;

namespace {

const char kFolder[] = "C:\\Agent\\";

// Files are INI texts read with the private-profile rules; writes go to an
// overlay that later reads see first, as a rewritten file would show them.
// Nothing is copied on a read: the agent reads a few dozen settings per
// input, and copies were a good part of a run.
class TextIniStore : public IniStore {
 public:
  std::map<std::string, std::string> files;

  std::string ReadString(const std::string& file, const std::string& section,
                         const std::string& key, const std::string& def) override {
    std::string v;
    if (const Entry* w = Written(file, section, key)) {
      v = w->value;
    } else {
      auto f = files.find(file);
      if (f == files.end() || !IniTextValue(f->second, section, key, v)) v.clear();
    }
    return v.empty() ? def : v;
  }
  bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override {
    if (Entry* w = Written(file, section, key)) w->value = value;
    else written_.push_back(Entry{file, section, key, value});
    return true;
  }

 private:
  struct Entry {
    std::string file, section, key, value;
  };
  std::vector<Entry> written_;

  // Section and key names compare without case, as the profile functions
  // compare them.
  static bool SameName(const std::string& a, const std::string& b) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (upper(a[i]) != upper(b[i])) return false;
    return true;
  }
  Entry* Written(const std::string& file, const std::string& section, const std::string& key) {
    for (Entry& e : written_)
      if (e.file == file && SameName(e.section, section) && SameName(e.key, key)) return &e;
    return nullptr;
  }
};

// Sizes on disk and on the web server follow the path, so the size test
// both holds and fails; the user answers by the question's length.
class World : public TNoUserInterface, public TMemoryFileSystem, public TNetwork {
 public:
  bool ConfirmYesNo(int, const std::string& text, const std::string&, int,
                    const std::string&) override {
    return text.size() % 2 == 0;
  }
  int64_t FileSize(const std::string& path) override {
    return path.size() % 3 == 0 ? -1 : int64_t(path.size()) * 1000;
  }
  TResult InternetConnected() override { return TResult::Ok(); }
  int64_t HttpFileSize(const std::string& url) override { return int64_t(url.size()); }
  TResult Download(const std::string&, const std::string&, std::string&, const TProgress&,
                   uint64_t) override {
    return TResult::Fail("no downloads here");
  }
  void SetAbort(bool) override {}
  bool AbortRequested() override { return false; }
};

// Test mode as the registry would give it, switched by the input.
bool g_testMode = false;
TestModeValues FuzzTestMode() {
  TestModeValues v;
  v.mode = g_testMode ? "1" : "0";
  v.date = DateText(NowLocal());
  v.url = "C:\\Test";
  return v;
}
uint32_t FuzzTick() {
  static uint32_t t = 0;
  return t += 60000;
}

int64_t g_now = 0;
SDateTime FuzzNow() { return DaysToDateTime(double(g_now) / 86400.0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> f = fuzz::Fields(data, size, 3);
  const uint8_t last = size ? data[size - 1] : 0;
  TextIniStore store;
  store.files[std::string(kFolder) + "kolvar.original"] = f[0];
  store.files[std::string(kFolder) + "kolvar.info"] = f[1];
  TransientSettings transients;
  transients.Apply(f[2]);
  TransientSettings again;
  again.Apply(transients.ListText());
  for (int i = 0; i < TransientSettings::kCount; ++i)
    fuzz::Check(again.value[i] == transients.value[i], "the transient list reads back");

  AgentSettings s(kFolder, "kolvar.info", "kolvar.original", store, transients);
  // Every setting reads its file again; one third of them per input keeps a
  // run fast (the decision below reads most of the rest).
  std::string texts;
  int64_t numbers = 0;
  bool switches = false;
  switch (last % 3) {
    case 0:
      switches = s.RequestConfirmationBeforeDownload() || s.RequestConfirmationBeforeDownloadForce() ||
                 s.RequestConfirmationBeforeInstall() || s.RequestConfirmationBeforeInstallForce() ||
                 s.BackgroundUpdate() || s.InformFinish() || s.RestartProcess() ||
                 s.RemoveStartUpShortcut() || s.RemoveCheckForNewUpdateShortcut();
      numbers = s.ProbeSecondsInterval() ^ s.FontSize() ^ s.AutoInformW() ^ s.AutoInformH();
      break;
    case 1:
      texts = s.TargetDir() + s.SharedDir() + s.AuxiliaryDir() + s.StartUpLink() +
              s.CheckforNewUpdateLink() + s.ErrorCaption() + s.AttentionCaption() + s.FontName() +
              s.NewProgramName() + s.RunningProcess() + s.ShutDownMethod() + s.DownloadURL_INFORM();
      break;
    default: {
      // Every message text is read alike: one with a default, one without,
      // and one the input picks.
      static const int kNumbers[] = {2, 3, 4, 5, 11, 15, 16, 17, 21, 31, 32, 33, 34, 35};
      texts = s.MessageText(3) + s.MessageText(2) +
              s.MessageText(kNumbers[(size / 3) % (sizeof kNumbers / sizeof *kNumbers)]);
      break;
    }
  }
  (void)switches;
  (void)numbers;

  // The decision over these files, at a time the system clock can give.
  g_now = 3000000000 + int64_t(last) * 86400 * 61;
  SetNowSource(FuzzNow);
  World world;
  g_testMode = last & 1;
  TTestMode testMode(FuzzTestMode, FuzzTick);
  AUState state;
  state.ForcedCheck = last & 2;
  state.ManualCheck = last & 4 ? 1 : 0;
  const int shot = ShotTimeStatus(state, s, testMode);
  fuzz::Check(shot == kShotNone || shot == kShotDue || shot == kShotDueOnce, "a due status");
  int status = kShotDue;
  // The question names a drive path or the server by the address the
  // information file gives (the test mode gives its own).
  AskBeforeCheck(status, s, s.DownloadURL_UPDATE(), testMode, world);
  int code = -1;
  std::string reason;
  // The package's own update address: the settings' one (a source the agent
  // takes) or another (the settings' address is then refused unless local).
  const std::string ownURL = (last & 8) ? s.DownloadURL_UPDATE() : "http://127.0.0.1/kolvar/";
  const bool ok = GetOkToPerformAU(true, code, reason, s, state, testMode, world, world, ownURL);
  fuzz::Check(code >= kAUOriginalMissing && code <= kAUOk && ok == (code == kAUOk) && !reason.empty(),
              "the decision gives one of its codes with its reason");
  if (ok) fuzz::Check(s.VersionNew() > s.VersionOriginal(), "only a higher version is taken");

  // What the agent writes back is read back.
  const int64_t when = NowSeconds();
  s.SetProbeSecondsLast(when);
  s.SetVersionOriginal(s.VersionNew());
  fuzz::Check(s.ProbeSecondsLast() == when && s.VersionOriginal() == s.VersionNew(),
              "written settings read back");
  SetNowSource(nullptr);
  return 0;
}
