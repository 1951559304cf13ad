// The update agent's two settings files and its eight transient settings.
//
// The .original file (installed state, schedule, folders, message texts) and
// the information file (the newest release, fetched afresh at each check) are
// private-profile files in the agent's folder. Every accessor reads or writes
// the file again through the store, so a change made by another process is
// seen at the next read; nothing is cached here.
//
// Reads never fail: an absent file, section or key, an empty value or a
// number that does not parse gives the key's default. Switches are true only
// for the exact text "1".
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace stub {

// Where the INI reads and writes go. On Windows the default store uses the
// private-profile helpers of ProfileFile_win.h; tests supply one of their own.
class IniStore {
 public:
  // Same contract as ReadIniString: an empty value gives `def`.
  virtual std::string ReadString(const std::string& file, const std::string& section,
                                 const std::string& key, const std::string& def) = 0;
  virtual bool WriteString(const std::string& file, const std::string& section,
                           const std::string& key, const std::string& value) = 0;

 protected:
  ~IniStore() = default;
};

// The store of the platform (Windows: ReadIniString / WriteIniString).
IniStore& SystemIniStore();

// A store in memory with the same read contract, for tests and tools.
class MemoryIniStore : public IniStore {
 public:
  std::string ReadString(const std::string& file, const std::string& section,
                         const std::string& key, const std::string& def) override;
  bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override;
  // The raw value, "" when absent (no default applied).
  std::string Raw(const std::string& file, const std::string& section,
                  const std::string& key) const;

 private:
  std::map<std::string, std::string> values_;
};

// The eight transient settings: 255 leaves the choice to the information
// file, 1 is on, anything else off.
struct TransientSettings {
  enum Index {
    AskBeforeCheck = 0,
    ConfirmDownload = 1,
    ConfirmInstall = 2,
    BackgroundUpdate = 3,
    InformFinish = 4,
    RestartProcess = 5,
    ConfirmDownloadForce = 6,
    ConfirmInstallForce = 7,
  };
  static const int kCount = 8;
  static const uint8_t kUnset = 255;
  uint8_t value[kCount] = {255, 255, 255, 255, 255, 255, 255, 255};

  // "|v0|v1|...|v7|"
  std::string ListText() const;
  // Item i that is a decimal number sets setting i (its low byte); a missing
  // or non-numeric item leaves the setting alone.
  void Apply(const std::string& list);
  void Reset();
};

// All eight unset: the information file decides every switch.
extern const TransientSettings kNoTransients;

// "05-MAR-2004 14:07:09" for a seconds time (seconds since 30 December 1899).
std::string SecondsTimeText(int64_t seconds);

class AgentSettings {
 public:
  // `folder` is the agent's folder with its trailing backslash; `infoFileName`
  // and `originalFileName` come from the package's settings list;
  // `transients` are the running agent's (TAgentRuntime, AgentRuntime.h).
  AgentSettings(const std::string& folder, const std::string& infoFileName,
                const std::string& originalFileName, IniStore& store = SystemIniStore(),
                const TransientSettings& transients = kNoTransients);

  std::string InfoFilePath() const;
  std::string OriginalFilePath() const;

  // ---- .original file, section OriginalSetup
  int64_t ProbeSecondsInterval() const;
  int64_t ProbeSecondsLast() const;
  int64_t ReAskSecondsInterval() const;
  int64_t ReAskSecondsLast() const;
  int32_t VersionOriginal() const;
  int32_t Stamp() const;
  std::string ProgramName() const;
  void SetProbeSecondsInterval(int64_t seconds);
  void SetProbeSecondsLast(int64_t secondsTime);  // and __ProbeSecondsLast
  void SetReAskSecondsInterval(int64_t seconds);
  void SetReAskSecondsLast(int64_t secondsTime);  // and __ReAskSecondsLast
  void SetVersionOriginal(int32_t version);
  void SetStamp(int32_t stamp);
  // The names the agent's downloads put into its folder ("|a|b|",
  // AUSafeDownload.h): only these may be replaced by a later download.
  std::string DownloadedFiles() const;
  void SetDownloadedFiles(const std::string& record);
  // The SHA-256 (hex) of the last information file the publisher checks
  // refused: the same file is not acted on again.
  std::string RefusedInfo() const;
  void SetRefusedInfo(const std::string& digest);
  // ---- .original file, sections Directories, UnInstall, MsgBox, AutoUpdate
  std::string TargetDir() const;
  std::string SharedDir() const;
  std::string AuxiliaryDir() const;
  std::string StartUpLink() const;
  std::string CheckforNewUpdateLink() const;
  std::string BtnText() const;
  std::string ErrorCaption() const;
  std::string ConfirmCaption() const;
  std::string AttentionCaption() const;
  int64_t CharSet() const;
  std::string FontName() const;
  int64_t FontSize() const;
  // Message text "s<n>" of section AutoUpdate with its default.
  std::string MessageText(int n) const;

  // ---- information file, section NewSetup
  std::string DownloadURL_UPDATE() const;
  std::string NameOfUpdateFile() const;
  int32_t SizeOfUpdateFile() const;
  int32_t VersionNew() const;
  int32_t NewStamp() const;
  std::string ValidVersions() const;
  std::string NewProgramName() const;
  std::string RunningProcess() const;
  std::string ShutDownMethod() const;
  // The seven switches below look at their transient setting first.
  bool RequestConfirmationBeforeDownload() const;
  bool RequestConfirmationBeforeDownloadForce() const;
  bool RequestConfirmationBeforeInstall() const;
  bool RequestConfirmationBeforeInstallForce() const;
  bool BackgroundUpdate() const;
  bool InformFinish() const;
  bool RestartProcess() const;
  bool RemoveStartUpShortcut() const;
  bool RemoveCheckForNewUpdateShortcut() const;
  // ---- information file, sections General and AutoInform
  int64_t AutoInform() const;
  std::string DownloadURL_INFORM() const;
  std::string NameOfInformFile() const;
  int32_t SizeOfInformFile() const;
  int64_t AutoInformW() const;
  int64_t AutoInformH() const;

 private:
  // Read with literal names and defaults: no string is made for them at
  // each reader.
  std::string Text(bool info, const char* section, const char* key, const char* def = "") const;
  int64_t Int(bool info, const char* section, const char* key, int64_t def) const;
  bool Switch(const char* key, int transient) const;
  void WriteInt(const char* key, int64_t value);
  void WriteTime(const char* key, int64_t secondsTime);

  // Joined once: every setting read names its file.
  std::string infoPath_, originalPath_;
  IniStore& store_;
  const TransientSettings& transients_;
};

}  // namespace stub
