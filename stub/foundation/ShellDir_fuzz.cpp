// libFuzzer target of the directory macros: a path from the agent's settings
// (outside data: the .original file and the information file) expanded over
// an in-memory machine whose user, computer and registry texts come from the
// input too, at a date the input picks.
//
// Input: path \x1F separator \x1F machine texts ("|user|computer|registry|
// folder|") \x1F command line; the input's first bytes pick the date.
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "LexicalPath.h"
#include "RunTimeDir.h"
#include "ShellDir.h"
#include "Clock.h"
#include "Text.h"
#include "ZSub.h"

using namespace stub;

namespace {

// An in-memory machine built from the input texts. The user text serves as the logged name and the
// owner, and the computer text as organization, computer name and domain. The registry text
// answers every registry look-up. The folder text is the temp directory when it is non-empty, the
// application-data shell folder and an existing directory.
class FuzzMachine : public DirValueProvider {
 public:
  std::string user, computer, registry, folder, commandLine;

  std::string LoggedUserName() override { return user; }
  std::string RegisteredOwner() override { return user; }
  std::string RegisteredOrganization() override { return computer; }
  std::string ComputerName() override { return computer; }
  std::string UserDomainName() override { return computer; }
  std::string WindowsDir() override { return "C:\\WINDOWS"; }
  std::string SystemDir() override { return "C:\\WINDOWS\\system32"; }
  std::string TempDir() override { return folder.empty() ? "C:\\Temp\\" : folder; }
  std::string ExePath() override { return "C:\\Agent\\agent.exe"; }
  std::string CommandLine() override { return commandLine; }
  std::string RegValue(const std::string&, const std::string&) override { return registry; }
  bool DirExists(const std::string& path) override {
    return path == "C:\\WINDOWS" || path == "C:\\Users\\me" || path == folder;
  }
  // Only the personal and application-data folders answer, so every other folder number exercises
  // the fallback chain in ShellFolderOf.
  bool ShellFolder(int csidl, bool, std::string& path) override {
    if (csidl == kCsidlPersonal) path = "C:\\Users\\me\\Documents";
    else if (csidl == kCsidlAppData) path = folder;
    else return false;
    return true;
  }
  std::string FullPath(const std::string& path) override { return LexicalFullPath(path); }
  std::string MonthName(int month) override {
    // Asserts that the expansion asks only for months 1..12; the seed below always keeps Month in
    // that range.
    fuzz::Check(month >= 1 && month <= 12, "a month name is asked for months 1..12 only");
    static const char* const kNames[] = {"January", "February", "March",  "April",
                                         "May",     "June",     "July",   "August",
                                         "September", "October", "November", "December"};
    return kNames[month - 1];
  }
  char DateSeparator() override { return '.'; }
  char TimeSeparator() override { return ':'; }
};

// Any date the system clock can give (years 1601..30827).
SDateTime g_now;
SDateTime FuzzNow() { return g_now; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Four fields split at \x1F: path, separator, machine texts and command line.
  const std::vector<std::string> f = fuzz::Fields(data, size, 4);
  SetCodePageHooks(fuzz::AsciiUpper, nullptr);
  FuzzMachine m;
  // Items 0..3 of the machine-texts field, in the order the file header gives.
  m.user = SUB::Item(f[2], 0);
  m.computer = SUB::Item(f[2], 1);
  m.registry = SUB::Item(f[2], 2);
  m.folder = SUB::Item(f[2], 3);
  m.commandLine = f[3];
  // The first two bytes form a number 0..65535. For example, bytes 01 02 give seed 258, which
  // yields year 1601 + 258*29227/65535 = 1716, month 7, day 7, and 18 for hour, minute and second.
  // Days stop at 28, so every month gets a valid day. The product seed*29227 stays below 2^31.
  const unsigned seed = size >= 2 ? unsigned(data[0]) << 8 | data[1] : 0;
  g_now = SDateTime();
  g_now.Year = 1601 + int(seed * 29227u / 65535u);
  g_now.Month = 1 + int(seed % 12);
  g_now.Day = 1 + int(seed % 28);
  g_now.Hour = int(seed % 24);
  g_now.Minute = int(seed % 60);
  g_now.Second = int(seed % 60);
  SetNowSource(FuzzNow);
  // Forgets the origin executable, so this input's command line is read rather than one kept from
  // an earlier input.
  ResetDirMacroState();
  // The common folder carries a trailing backslash so that dropping it before joining is
  // exercised. The auxiliary folder is the input's folder text.
  const TInstallFolders folders{"C:\\Prog", "C:\\Common\\", m.folder};
  // Lets "<RunTimeDir_2>" expand to input-chosen text.
  SetRunTimeDir(2, m.folder);

  const std::string separator = f[1].substr(0, 2);
  const std::string out = ExpandDirMacrosWith(f[0], separator, folders, m);
  // A text with no "<" and no "\.." or "..\" part must come back byte for byte.
  if (f[0].find('<') == std::string::npos && f[0].find("\\..") == std::string::npos &&
      f[0].find("..\\") == std::string::npos)
    fuzz::Check(out == f[0], "a path without macros or relative parts stays as it is");
  // Runs the command-line parse for "/OriginExe="; the result itself is not checked.
  OriginDir(m);
  // The string holds ten codes and no terminator: '#' and '0'..'7' must be accepted and 'x'
  // refused.
  for (char code : std::string("#01234567x")) {
    std::string text;
    fuzz::Check(DateMacroText(code, g_now, m, text) == (code != 'x'), "date codes are # and 0..7");
  }
  // Restores the real clock and clears run-time values so the next input starts clean.
  SetNowSource(nullptr);
  ResetRunTimeValues();
  return 0;
}
