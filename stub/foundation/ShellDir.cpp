#include "ShellDir.h"

#include <cmath>

#include "RunTimeDir.h"
#include "ZSub.h"
#include "Clock.h"
#include "PathsAndArgs.h"
#include "Text.h"

namespace stub {

namespace {

const char kShellFoldersKey[] =
    "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kFontsKey[] =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kCurrentVersionKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

std::string g_originExe, g_originDir;

// A folder value without its trailing backslash; empty stays empty.
std::string Bare(const std::string& path) {
  return path.empty() ? path : AdjustTrailingBackslash(path, false);
}

bool Exists(DirValueProvider& v, const std::string& path) {
  return !path.empty() && v.DirExists(path);
}

// "folder\name": the folder with one trailing backslash, then the name.
std::string Join(const std::string& folder, const std::string& name) {
  return AdjustTrailingBackslash(folder, true) + name;
}

std::string Parent(const std::string& path) { return DirPart(Bare(path)); }

std::string Shell(DirValueProvider& v, int csidl, bool create) {
  std::string path;
  if (!v.ShellFolder(csidl, create, path)) return std::string();
  return Bare(path);
}

// The first `count` characters of a folder taken with its trailing
// backslash, so "C:\" and "C:" both give "C:\" for a drive; empty stays empty.
std::string Lead(const std::string& folder, size_t count) {
  if (folder.empty()) return folder;
  return AdjustTrailingBackslash(folder, true).substr(0, count);
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasRelativePart(const std::string& text) {
  return text.find("\\..") != std::string::npos || text.find("..\\") != std::string::npos;
}

}  // namespace

// ------------------------------------------------------------ shell folders

std::string ProfileFolderOf(DirValueProvider& v) {
  std::string win = Bare(v.WindowsDir());
  std::string profile = Join(win, "Profiles\\") + v.RegisteredOwner();
  return Exists(v, profile) ? Bare(profile) : win;
}

namespace {

// Where a shell folder's fallbacks lie.
enum class Under { Nothing, Profile, User, AllUsers, Windows };

// A shell folder that the shell names, else `name` below `under`, else
// `name` below `orElse`.
struct ShellFolderRule {
  TShellFolder folder;
  int csidl;
  bool create;
  const char* name;
  Under under, orElse;
};

const ShellFolderRule kShellFolderRules[] = {
    {TShellFolder::UserAppDataDir, kCsidlAppData, true, "Application Data", Under::Profile,
     Under::Nothing},
    {TShellFolder::UserLocalAppDataDir, kCsidlLocalAppData, true, "Application Data",
     Under::Profile, Under::Nothing},
    {TShellFolder::MyDocumentsDir, kCsidlPersonal, true, "My Documents", Under::Profile,
     Under::Nothing},
    {TShellFolder::UserStartMenuDir, kCsidlStartMenu, false, "Start Menu", Under::User,
     Under::AllUsers},
    {TShellFolder::UserStartProgramMenuDir, kCsidlPrograms, false, "Start Menu\\Programs",
     Under::User, Under::AllUsers},
    {TShellFolder::UserDesktopDir, kCsidlDesktopDirectory, false, "Desktop", Under::User,
     Under::AllUsers},
    {TShellFolder::AllUsersAppDataDir, kCsidlCommonAppData, true, "Application Data",
     Under::Windows, Under::Nothing},
    {TShellFolder::AllUsersDocumentsDir, kCsidlCommonDocuments, true, "Documents", Under::Windows,
     Under::Nothing},
    {TShellFolder::AllUsersStartMenuDir, kCsidlCommonStartMenu, false, "Start Menu",
     Under::AllUsers, Under::Nothing},
    {TShellFolder::AllUsersStartProgramMenuDir, kCsidlCommonPrograms, false,
     "Start Menu\\Programs", Under::AllUsers, Under::Nothing},
    {TShellFolder::AllUsersDesktopDir, kCsidlCommonDesktopDirectory, false, "Desktop",
     Under::AllUsers, Under::Nothing},
};

std::string UnderFolder(Under under, DirValueProvider& v) {
  switch (under) {
    case Under::Profile: return ProfileFolderOf(v);
    case Under::User: return ShellFolderOf(TShellFolder::UserDir, false, v);
    case Under::AllUsers: return ShellFolderOf(TShellFolder::AllUsersDir, false, v);
    default: return v.WindowsDir();
  }
}

}  // namespace

std::string ShellFolderOf(TShellFolder which, bool trailingBackslash, DirValueProvider& v) {
  std::string cand;
  // Takes `next` only while the candidate so far is no existing directory.
  auto orElse = [&](const std::string& next) {
    if (!Exists(v, cand)) cand = next;
  };
  switch (which) {
    case TShellFolder::UserDir: {
      std::string docs = Shell(v, kCsidlPersonal, true);
      if (Exists(v, docs)) cand = Parent(docs);
      orElse(ProfileFolderOf(v));
      break;
    }
    case TShellFolder::DocumentsAndSettingsDir: {
      // The documents folder sits two levels below the folder of all
      // profiles ("...\<profiles>\<user>\<documents>"): climb while the
      // parents exist.
      cand = Shell(v, kCsidlPersonal, true);
      if (Exists(v, cand)) {
        std::string parent = Parent(cand);
        if (Exists(v, parent)) {
          cand = parent;
          std::string grand = Parent(parent);
          if (Exists(v, grand)) cand = grand;
        }
      }
      orElse(ProfileFolderOf(v));
      break;
    }
    case TShellFolder::AllUsersDir: {
      std::string common = Shell(v, kCsidlCommonAppData, true);
      if (Exists(v, common)) cand = Parent(common);
      orElse(Bare(v.WindowsDir()));
      break;
    }
    default:
      for (const ShellFolderRule& rule : kShellFolderRules) {
        if (rule.folder != which) continue;
        // Each fallback is made whether or not it is taken, as the shell
        // look-ups behind it create folders in their turn.
        cand = Shell(v, rule.csidl, rule.create);
        orElse(Join(UnderFolder(rule.under, v), rule.name));
        if (rule.orElse != Under::Nothing) orElse(Join(UnderFolder(rule.orElse, v), rule.name));
      }
  }
  if (cand.empty()) return cand;
  return AdjustTrailingBackslash(cand, trailingBackslash);
}

std::string System16DirOf(DirValueProvider& v) {
  std::string sys = Bare(v.SystemDir());
  size_t pos = LastPos("32", sys);
  if (pos) {
    std::string cand = sys;
    cand.erase(pos - 1, 2);
    if (Exists(v, cand)) return cand;
  }
  std::string cand = Join(Bare(v.WindowsDir()), "System");
  if (Exists(v, cand)) return cand;
  return sys;
}

std::string FontDirOf(DirValueProvider& v) {
  std::string fonts = Bare(v.RegValue(kFontsKey, "Fonts"));
  if (Exists(v, fonts)) return fonts;
  return Join(Bare(v.WindowsDir()), "Fonts");
}

// ------------------------------------------------------------ origin

std::string OriginExeFromCommandLine(const std::string& commandLine) {
  std::string list = "/" + commandLine + "/";
  // Repeat until stable: "/  X" and "X  =" lose every blank, not just one.
  while (list.find("/ ") != std::string::npos) list = ReplaceAll(list, "/ ", "/");
  while (list.find(" =") != std::string::npos) list = ReplaceAll(list, " =", "=");
  return TrimUnquote(SUB::Lookup(list, "OriginExe", "", ""), true);
}

std::string OriginExe(DirValueProvider& v) {
  if (g_originExe.empty()) {
    std::string exe = OriginExeFromCommandLine(v.CommandLine());
    g_originExe = exe.empty() ? v.ExePath() : exe;
  }
  return g_originExe;
}

std::string OriginDir(DirValueProvider& v) {
  if (g_originDir.empty()) {
    std::string dir = DirPart(OriginExe(v));
    g_originDir = dir.empty() ? DirPart(v.ExePath()) : Bare(dir);
  }
  return g_originDir;
}

// ------------------------------------------------------------ dates

bool DateMacroText(char code, const SDateTime& now, DirValueProvider& v, std::string& out) {
  std::string dd = ZeroPad(now.Day, 2), mm = ZeroPad(now.Month, 2);
  std::string yyyy = ZeroPad(now.Year, 4), yy = ZeroPad(((now.Year % 100) + 100) % 100, 2);
  switch (code) {
    case '#': {
      char ds = v.DateSeparator();
      out = dd + ds + v.MonthName(now.Month) + ds + yyyy;
      return true;
    }
    case '0': {
      SDateTime day = now;
      day.Hour = day.Minute = day.Second = day.Millisecond = 0;
      SDateTime start;
      start.Year = 2000;
      start.Month = 1;
      start.Day = 1;
      out = IntText((int64_t)std::llround(DateTimeToDays(day) - DateTimeToDays(start)));
      return true;
    }
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7': {
      // The order of day, month and year; "y" is the year's last two
      // digits, "Y" all four.
      static const char kOrder[][4] = {"dmy", "mdy", "ymd", "dmY", "mdY", "Ymd", "Ymd"};
      out.clear();
      for (const char* part = kOrder[code - '1']; *part; ++part) {
        if (!out.empty()) out += '-';
        out += *part == 'd' ? dd : *part == 'm' ? mm : *part == 'y' ? yy : yyyy;
      }
      if (code == '7') {
        const char ts = v.TimeSeparator();
        out += ' ';
        out += ZeroPad(now.Hour, 2);
        out += ts;
        out += ZeroPad(now.Minute, 2);
        out += ts;
        out += ZeroPad(now.Second, 2);
      }
      return true;
    }
    default: return false;
  }
}

// ------------------------------------------------------------ expansion

void ResetDirMacroState() {
  g_originExe.clear();
  g_originDir.clear();
}

std::string ReplaceDirMacro(const std::string& text, const std::string& macro,
                            const std::string& value, const std::string& separator) {
  size_t pos = PosCI(macro, text);
  if (!pos) return text;
  size_t next = pos - 1 + macro.size();  // index just after the first occurrence
  bool bare = next >= text.size() || text[next] == ' ';
  if (!bare) {
    char edge = text.front();
    bare = edge == text.back() && text[next] == edge && edge != '<' && !IsAsciiLetter(edge);
  }
  return ReplaceAllCI(text, macro, bare ? value : value + separator);
}

namespace {

// Step 2: the first "<Date=" followed somewhere by ">" becomes the date when
// its code is known; an unknown code leaves the text as it was.
std::string ExpandDate(const std::string& text, DirValueProvider& v) {
  static const char kDate[] = "<Date=";
  size_t pos = PosCI(kDate, text);
  if (!pos) return text;
  size_t at = pos - 1;
  if (text.find('>', at + 6) == std::string::npos) return text;
  std::string t = text;
  t.erase(at, 6);
  std::string date;
  if (at >= t.size() || !DateMacroText(t[at], NowLocal(), v, date)) return text;
  t.replace(at, at + 1 < t.size() ? 2 : 1, date);
  return t;
}

// The text being expanded with its upper-cased form beside it: some sixty
// macros are looked for in each path, and a case-blind search upper-cases
// the whole text each time. A macro the text lacks is passed by without a
// copy of the text, and without asking the system for its value.
class MacroText {
 public:
  explicit MacroText(std::string& text) : text_(text), upper_(UpperText(text)) {}
  bool Has(const char* macro) const { return upper_.find(UpperText(macro)) != std::string::npos; }
  void Set(std::string next) {
    if (next == text_) return;
    text_ = std::move(next);
    upper_ = UpperText(text_);
  }

 private:
  std::string& text_;
  std::string upper_;
};

std::string ExpandUserMacros(std::string t, DirValueProvider& v) {
  MacroText m(t);
  static const struct {
    const char* macro;
    std::string (DirValueProvider::*value)();
  } kAsked[] = {
      {"<LoggedUserName>", &DirValueProvider::LoggedUserName},
      {"<UserName>", &DirValueProvider::RegisteredOwner},
      {"<CompanyName>", &DirValueProvider::RegisteredOrganization},
      {"<ComputerName>", &DirValueProvider::ComputerName},
      {"<CurrentDomainName>", &DirValueProvider::UserDomainName},
  };
  for (const auto& a : kAsked)
    if (m.Has(a.macro)) m.Set(ReplaceAllCI(t, a.macro, (v.*a.value)()));
  if (m.Has("<LastExecutableExitCode>"))
    m.Set(ReplaceAllCI(t, "<LastExecutableExitCode>", IntText(LastExecutableExitCode())));
  static const char* const kNamed[][2] = {
      {"<EnteredUserName>", "UserName"},
      {"<EnteredCompanyName>", "CompanyName"},
      {"<EnteredSerialNum>", "SerialNum"},
      {"<EnteredStartProgramMenu>", "EnteredStartProgramMenu"},
      {"<VendorCompanyName>", "VendorCompanyName"},
      {"<ProjectName>", "ProjectName"},
      {"<ProgramDescriptiveName>", "ProgramDescriptiveName"},
      {"<ProgramVersion>", "ProgramVersion"},
      {"<SelectedLanguage>", "SelectedLanguage"},
  };
  for (const auto& n : kNamed)
    if (m.Has(n[0])) m.Set(ReplaceAllCI(t, n[0], NamedValue(n[1])));
  return t;
}

std::string ExpandFolderMacros(std::string t, const std::string& sep,
                               const TInstallFolders& folders, DirValueProvider& v) {
  const std::string snapshot = t;
  MacroText m(t);
  auto sepRule = [&](const char* macro, const std::string& value) {
    if (m.Has(macro)) m.Set(ReplaceDirMacro(t, macro, value, sep));
  };
  // Most values ask the system (shell folders, registry, existing folders)
  // and a path names one or two macros: a value is looked up only when the
  // text holds its macro.
  auto sepRuleOf = [&](const char* macro, std::string (*value)(DirValueProvider&)) {
    if (m.Has(macro)) m.Set(ReplaceDirMacro(t, macro, value(v), sep));
  };
  auto plain = [&](const char* macro, const std::string& value) {
    if (m.Has(macro)) m.Set(ReplaceAllCI(t, macro, value));
  };
  const std::string app = Bare(folders.application), common = Bare(folders.common),
                    aux = Bare(folders.auxiliary);
  const std::string win = Bare(v.WindowsDir()), sys = Bare(v.SystemDir());
  const std::string origin = OriginDir(v);
  const std::string own = DirPart(v.ExePath());

  plain("<UnInstallExePath>", NamedValue("UnInstallExePath"));
  if (m.Has("<RunTimeDir_")) {
    for (int i = 1; i <= kRunTimeDirCount; ++i) {
      std::string macro = "<RunTimeDir_" + IntText(i) + ">";
      sepRule(macro.c_str(), Bare(RunTimeDir(i)));
    }
  }
  sepRule("<Application Folder>", app);
  sepRule("<Common Folder>", common);
  sepRule("<Auxiliary Folder>", aux);
  sepRule("<Windows Directory>", win);
  sepRule("<System Directory>", sys);
  sepRuleOf("<System16 Directory>", System16DirOf);
  // A text that already used the older folder macros keeps no newer ones:
  // both spellings in one path would name the folder twice.
  if (t != snapshot) {
    plain("<InstallDir>", "");
    plain("<InstallCommonDir>", "");
    plain("<InstallAuxDir>", "");
  }
  plain("<AbsoluteDir>", "");
  sepRule("<InstallDir>", app);
  sepRule("<InstallCommonDir>", common);
  sepRule("<InstallAuxDir>", aux);
  plain("<AbsoluteDir>", "");
  sepRule("<WinDir>", win);
  sepRule("<WinSysDir>", sys);
  sepRule("<WinSys32Dir>", sys);
  sepRuleOf("<WinSys16Dir>", System16DirOf);
  plain("<InstallDrive>", Lead(app, 3));
  plain("<WinDrive>", Lead(win, 3));
  plain("<WinSysDrive>", Lead(sys, 3));
  plain("<OriginDrive>", Lead(origin, 3));
  plain("<InstallDisk>", Lead(app, 2));
  plain("<WinDisk>", Lead(win, 2));
  plain("<WinSysDisk>", Lead(sys, 2));
  plain("<OriginDisk>", Lead(origin, 2));
  sepRuleOf("<StartMenuDir>", [](DirValueProvider& v) {
    return Bare(v.RegValue(kShellFoldersKey, "Start Menu"));
  });
  sepRuleOf("<ProgramFilesDir>", [](DirValueProvider& v) {
    return Bare(v.RegValue(kCurrentVersionKey, "ProgramFilesDir"));
  });
  sepRuleOf("<CommonFilesDir>", [](DirValueProvider& v) {
    return Bare(v.RegValue(kCurrentVersionKey, "CommonFilesDir"));
  });
  sepRuleOf("<FontDir>", FontDirOf);
  sepRule("<SrcDir>", own);
  sepRule("<OriginDir>", origin);
  sepRuleOf("<TempDir>", [](DirValueProvider& v) { return Bare(v.TempDir()); });
  sepRule("<ServiceDir>", own);
  static const struct {
    const char* macro;
    TShellFolder folder;
  } kShell[] = {
      {"<UserDir>", TShellFolder::UserDir},
      {"<UserAppDataDir>", TShellFolder::UserAppDataDir},
      {"<UserLocalAppDataDir>", TShellFolder::UserLocalAppDataDir},
      {"<MyDocumentsDir>", TShellFolder::MyDocumentsDir},
      {"<UserStartMenuDir>", TShellFolder::UserStartMenuDir},
      {"<UserStartProgramMenuDir>", TShellFolder::UserStartProgramMenuDir},
      {"<UserDesktopDir>", TShellFolder::UserDesktopDir},
      {"<DocumentsAndSettingsDir>", TShellFolder::DocumentsAndSettingsDir},
      {"<AllUsersDir>", TShellFolder::AllUsersDir},
      {"<AllUsersAppDataDir>", TShellFolder::AllUsersAppDataDir},
      {"<AllUsersDocumentsDir>", TShellFolder::AllUsersDocumentsDir},
      {"<AllUsersStartMenuDir>", TShellFolder::AllUsersStartMenuDir},
      {"<AllUsersStartProgramMenuDir>", TShellFolder::AllUsersStartProgramMenuDir},
      {"<AllUsersDesktopDir>", TShellFolder::AllUsersDesktopDir},
  };
  for (const auto& s : kShell)
    if (m.Has(s.macro)) m.Set(ReplaceDirMacro(t, s.macro, ShellFolderOf(s.folder, false, v), sep));

  // The separator added after a macro followed by its own backslash leaves a
  // doubled one behind.
  if (t != snapshot) t = CollapseBackslashes(t, false);
  return t;
}

// Step 8: "." and ".." parts resolved, item by item in a "," or "|" list.
std::string ResolveRelative(const std::string& text, DirValueProvider& v) {
  if (!HasRelativePart(text)) return text;
  if ((text[0] == ',' || text[0] == '|') && SUB::Count(text) >= 1) {
    std::string list = text;
    const int count = SUB::Count(list);
    // One walk over the items (asking for item i anew would be quadratic).
    size_t start = 1;
    for (int i = 0; i < count; ++i) {
      const size_t end = list.find(list.front(), start);
      const std::string item = list.substr(start, end - start);
      if (!HasRelativePart(item)) {
        start = end + 1;
        continue;
      }
      const std::string full = v.FullPath(item);
      list = SUB::SetItem(list, i, full);
      // The list may take another delimiter; while no item holds it, every
      // item keeps its place. Otherwise the items are counted off anew.
      if (SUB::Count(list) == count) {
        start += full.size() + 1;
      } else {
        start = 1;
        for (int k = 0; k <= i; ++k) start = list.find(list.front(), start) + 1;
      }
    }
    return list;
  }
  return v.FullPath(text);
}

}  // namespace

std::string ExpandDirMacrosWith(const std::string& text, const std::string& separator,
                                const TInstallFolders& folders, DirValueProvider& v) {
  std::string t = text;
  if (t.find('<') != std::string::npos) {
    t = ExpandDate(t, v);
    t = ExpandUserMacros(t, v);
    t = ExpandFolderMacros(t, separator, folders, v);
  }
  return ResolveRelative(t, v);
}

}  // namespace stub
