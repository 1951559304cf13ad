/*
 * Reads the agent's settings from two private-profile files, the information file (info true) and
 * the .original file, through an IniStore, and writes only to the .original file's kOriginalSetup
 * section. Every getter goes through Text or Int. Int parses the stored text and falls back to the
 * default, and Switch lets a TransientSettings value override an information-file switch.
 * MemoryIniStore keeps values in a map keyed by file, section and key, with section and key
 * case-folded. Getters hold no copy: each call reads the store again.
 */
#include "AgentSettings.h"

#include "AgentSettingsKeys.h"
#include "Clock.h"
#include "Text.h"
#include "ZSub.h"

namespace stub {

namespace {

// The .original file's section, named by agentkeys. Every write in this file goes there.
const char* const kOriginalSetup = agentkeys::kOriginalSetup.text;
// The information file's section for the offered release and its switches.
const char kNewSetup[] = "NewSetup";
// Default button captions, separated by "|", used when MsgBox BtnText is absent.
const char kDefaultButtons[] = "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|";

}  // namespace

// ------------------------------------------------------------ memory store

namespace {
// Sections and keys of private-profile files match without regard to case.
std::string MemoryKey(const std::string& file, const std::string& section, const std::string& key) {
  // The NUL separators keep the parts apart, so ("a","bc") and ("ab","c") give different keys. The
  // file part keeps its case, so one file named in two cases is two files here.
  return file + '\0' + UpperText(section) + '\0' + UpperText(key);
}
}  // namespace

std::string MemoryIniStore::ReadString(const std::string& file, const std::string& section,
                                       const std::string& key, const std::string& def) {
  // A missing section reads as the default without looking in the map.
  if (section.empty()) return def;
  std::string v = Raw(file, section, key);
  // An empty stored value also yields def, so a key written as "" reads back as the default.
  return v.empty() ? def : v;
}

bool MemoryIniStore::WriteString(const std::string& file, const std::string& section,
                                 const std::string& key, const std::string& value) {
  // Overwrites any earlier value and always reports success. Because section and key are
  // upper-cased, "Key" and "KEY" are one entry.
  values_[MemoryKey(file, section, key)] = value;
  return true;
}

std::string MemoryIniStore::Raw(const std::string& file, const std::string& section,
                                const std::string& key) const {
  auto it = values_.find(MemoryKey(file, section, key));
  // No default here: a missing key gives "", unlike ReadString.
  return it == values_.end() ? std::string() : it->second;
}

// ------------------------------------------------------------ transients

std::string TransientSettings::ListText() const {
  // Each value is written as an unsigned number followed by a bar, so values 1 and 255 start the
  // text "|1|255|".
  std::string list = "|";
  for (int i = 0; i < kCount; ++i) list += UIntText(value[i]) + "|";
  return list;
}

void TransientSettings::Apply(const std::string& list) {
  for (int i = 0; i < kCount; ++i) {
    int64_t v;
    // Items that are missing or do not parse leave their value. A parsed one keeps only its low 8
    // bits, so 257 becomes 1 and -1 becomes 255.
    if (ParseInt64(SUB::Item(list, i), v)) value[i] = (uint8_t)(v & 0xFF);
  }
}

void TransientSettings::Reset() { *this = TransientSettings(); }

const TransientSettings kNoTransients;

std::string SecondsTimeText(int64_t seconds) {
  // Seconds become a fraction of days before DaysToDateTime: 86400 is 1.0 day, 43200 is 0.5.
  return DateTimeText(DaysToDateTime((double)seconds / 86400.0));
}

// ------------------------------------------------------------ files

AgentSettings::AgentSettings(const std::string& folder, const std::string& infoFileName,
                             const std::string& originalFileName, IniStore& store,
                             const TransientSettings& transients)
    : infoPath_(folder + infoFileName),
      originalPath_(folder + originalFileName),
      store_(store),
      transients_(transients) {}

// Both paths were joined as folder + name with no separator added, so the folder given to the
// constructor must end in one.
std::string AgentSettings::InfoFilePath() const { return infoPath_; }
std::string AgentSettings::OriginalFilePath() const { return originalPath_; }

std::string AgentSettings::Text(bool info, const char* section, const char* key,
                                const char* def) const {
  return store_.ReadString(info ? infoPath_ : originalPath_, section, key, def);
}

int64_t AgentSettings::Int(bool info, const char* section, const char* key, int64_t def) const {
  int64_t v;
  const std::string& file = info ? infoPath_ : originalPath_;
  // The default goes in as text so one parse covers both cases. A stored value that does not
  // parse, such as "abc", gives def.
  return ParseInt64(store_.ReadString(file, section, key, IntText(def)), v) ? v : def;
}

bool AgentSettings::Switch(const char* key, int transient) const {
  uint8_t t = transients_.value[transient];
  // A transient value other than kUnset decides alone: 1 is on, anything else is off.
  if (t != TransientSettings::kUnset) return t == 1;
  // Otherwise only the exact text "1" in the information file's NewSetup section is on.
  return Text(true, kNewSetup, key, "0") == "1";
}

void AgentSettings::WriteInt(const char* key, int64_t value) {
  // Numbers are stored as decimal text made by IntText.
  store_.WriteString(originalPath_, kOriginalSetup, key, IntText(value));
}

void AgentSettings::WriteTime(const char* key, int64_t secondsTime) {
  WriteInt(key, secondsTime);
  // Next to the number, a key with the readable-copy prefix holds the same moment as date text.
  store_.WriteString(originalPath_, kOriginalSetup, std::string(agentkeys::kReadableCopyPrefix) + key,
                     SecondsTimeText(secondsTime));
}

int64_t AgentSettings::ProbeSecondsInterval() const {
  return Int(false, kOriginalSetup, "ProbeSecondsInterval", 0);
}
int64_t AgentSettings::ProbeSecondsLast() const {
  return Int(false, kOriginalSetup, agentkeys::kProbeSecondsLast.text, 0);
}
int64_t AgentSettings::ReAskSecondsInterval() const {
  return Int(false, kOriginalSetup, "ReAskSecondsInterval", 0);
}
int64_t AgentSettings::ReAskSecondsLast() const {
  return Int(false, kOriginalSetup, agentkeys::kReAskSecondsLast.text, 0);
}
// Keys "of 32-bit use" are compared as their low 32 bits.
int32_t AgentSettings::VersionOriginal() const {
  // The cast keeps the low 32 bits, so a stored 4294967297 reads as 1.
  return (int32_t)Int(false, kOriginalSetup, "VersionOriginal", 0);
}
int32_t AgentSettings::Stamp() const { return (int32_t)Int(false, kOriginalSetup, agentkeys::kStamp.text, 0); }
std::string AgentSettings::ProgramName() const {
  return Text(false, kOriginalSetup, "ProgramName");
}
// Intervals are stored as plain numbers. The Last setters go through WriteTime and also store a
// readable copy.
void AgentSettings::SetProbeSecondsInterval(int64_t s) { WriteInt("ProbeSecondsInterval", s); }
void AgentSettings::SetProbeSecondsLast(int64_t t) { WriteTime(agentkeys::kProbeSecondsLast.text, t); }
void AgentSettings::SetReAskSecondsInterval(int64_t s) { WriteInt("ReAskSecondsInterval", s); }
void AgentSettings::SetReAskSecondsLast(int64_t t) { WriteTime(agentkeys::kReAskSecondsLast.text, t); }
void AgentSettings::SetVersionOriginal(int32_t v) { WriteInt("VersionOriginal", v); }
void AgentSettings::SetStamp(int32_t s) { WriteInt(agentkeys::kStamp.text, s); }
// The download record of AUSafeDownload.h, "" when none was written.
std::string AgentSettings::DownloadedFiles() const {
  return Text(false, kOriginalSetup, "DownloadedFiles");
}
void AgentSettings::SetDownloadedFiles(const std::string& record) {
  store_.WriteString(originalPath_, kOriginalSetup, "DownloadedFiles", record);
}
std::string AgentSettings::RefusedInfo() const {
  return Text(false, kOriginalSetup, "RefusedInfo");
}
void AgentSettings::SetRefusedInfo(const std::string& digest) {
  store_.WriteString(originalPath_, kOriginalSetup, "RefusedInfo", digest);
}

// Folders and shortcut paths come from the .original file; a missing key reads as "".
std::string AgentSettings::TargetDir() const { return Text(false, agentkeys::kDirectories.text, agentkeys::kTargetDir.text); }
std::string AgentSettings::SharedDir() const { return Text(false, "Directories", "SharedDir"); }
std::string AgentSettings::AuxiliaryDir() const {
  return Text(false, "Directories", "AuxiliaryDir");
}
std::string AgentSettings::StartUpLink() const { return Text(false, agentkeys::kUnInstall.text, agentkeys::kStartUpLink.text); }
std::string AgentSettings::CheckforNewUpdateLink() const {
  return Text(false, agentkeys::kUnInstall.text, agentkeys::kCheckforNewUpdateLink.text);
}
std::string AgentSettings::BtnText() const { return Text(false, "MsgBox", "BtnText", kDefaultButtons); }
std::string AgentSettings::ErrorCaption() const { return Text(false, "MsgBox", "Error", "Error"); }
std::string AgentSettings::ConfirmCaption() const {
  return Text(false, "MsgBox", "Confirm", "Confirm");
}
std::string AgentSettings::AttentionCaption() const {
  return Text(false, "MsgBox", "Attention", "Attention");
}
int64_t AgentSettings::CharSet() const { return Int(false, "MsgBox", "CharSet", 0); }
std::string AgentSettings::FontName() const { return Text(false, "MsgBox", "FontName", "Tahoma"); }
int64_t AgentSettings::FontSize() const { return Int(false, "MsgBox", "FontSize", 8); }

// The key is "s" plus the number, in the .original file's AutoUpdate section. For example, n = 34
// reads "s34" with default "New Version". A number without a built-in default reads "" when
// absent.
std::string AgentSettings::MessageText(int n) const {
  static const struct {
    int n;
    const char* text;
  } kDefaults[] = {
      {3, "File Download Aborted!"},     {4, "File not Found!"},
      {5, "Unable to Download File!"},   {31, "Downloading INFO File..."},
      {32, "Downloading UPDATE File..."}, {33, "Downloading INFORM File..."},
      {34, "New Version"},               {35, "Download"},
  };
  const char* def = "";
  for (const auto& d : kDefaults)
    if (d.n == n) def = d.text;
  return Text(false, "AutoUpdate", ("s" + IntText(n)).c_str(), def);
}

// The offered release is read from the information file's NewSetup section on each call.
std::string AgentSettings::DownloadURL_UPDATE() const {
  return Text(true, kNewSetup, "DownloadURL_UPDATE");
}
std::string AgentSettings::NameOfUpdateFile() const {
  return Text(true, kNewSetup, "NameOfUpdateFile");
}
int32_t AgentSettings::SizeOfUpdateFile() const {
  return (int32_t)Int(true, kNewSetup, "SizeOfUpdateFile", 0);
}
// Versions and stamps are narrowed to 32 bits like VersionOriginal.
int32_t AgentSettings::VersionNew() const { return (int32_t)Int(true, kNewSetup, "VersionNew", 0); }
int32_t AgentSettings::NewStamp() const { return (int32_t)Int(true, kNewSetup, "Stamp", 0); }
std::string AgentSettings::ValidVersions() const { return Text(true, kNewSetup, "ValidVersions"); }
std::string AgentSettings::NewProgramName() const {
  return Text(true, kNewSetup, "ProgramName");
}
std::string AgentSettings::RunningProcess() const {
  return Text(true, kNewSetup, "RunningProcess");
}
std::string AgentSettings::ShutDownMethod() const {
  return Text(true, kNewSetup, "ShutDownMethod");
}
// A transient setting can override these switches; Switch decides.
bool AgentSettings::RequestConfirmationBeforeDownload() const {
  return Switch("RequestConfirmationBeforeDownload", TransientSettings::ConfirmDownload);
}
bool AgentSettings::RequestConfirmationBeforeDownloadForce() const {
  return Switch("RequestConfirmationBeforeDownloadForce", TransientSettings::ConfirmDownloadForce);
}
bool AgentSettings::RequestConfirmationBeforeInstall() const {
  return Switch("RequestConfirmationBeforeInstall", TransientSettings::ConfirmInstall);
}
bool AgentSettings::RequestConfirmationBeforeInstallForce() const {
  return Switch("RequestConfirmationBeforeInstallForce", TransientSettings::ConfirmInstallForce);
}
bool AgentSettings::BackgroundUpdate() const {
  return Switch("BackgroundUpdate", TransientSettings::BackgroundUpdate);
}
bool AgentSettings::InformFinish() const {
  return Switch("InformFinish", TransientSettings::InformFinish);
}
bool AgentSettings::RestartProcess() const {
  return Switch("RestartProcess", TransientSettings::RestartProcess);
}
bool AgentSettings::RemoveStartUpShortcut() const {
  // Unlike the Switch-based getters, no transient value overrides these two.
  return Text(true, kNewSetup, "RemoveStartUpShortcut", "0") == "1";
}
bool AgentSettings::RemoveCheckForNewUpdateShortcut() const {
  return Text(true, kNewSetup, "RemoveCheckForNewUpdateShortcut", "0") == "1";
}
// AutoInform sits in the information file's General section; the inform values below come from its
// AutoInform section.
int64_t AgentSettings::AutoInform() const { return Int(true, "General", "AutoInform", 0); }
std::string AgentSettings::DownloadURL_INFORM() const {
  return Text(true, "AutoInform", "DownloadURL_INFORM");
}
std::string AgentSettings::NameOfInformFile() const {
  return Text(true, "AutoInform", "NameOfInformFile");
}
int32_t AgentSettings::SizeOfInformFile() const {
  return (int32_t)Int(true, "AutoInform", "SizeOfInformFile", 0);
}
// Width and height default to 360 when the key is absent or does not parse.
int64_t AgentSettings::AutoInformW() const { return Int(true, "AutoInform", "AutoInformW", 360); }
int64_t AgentSettings::AutoInformH() const { return Int(true, "AutoInform", "AutoInformH", 360); }

}  // namespace stub
