// The journal of an installation: a small file in the target folder that
// says which files a run is replacing and how far it got, so that the next
// engine run on that folder can finish a run that was cut (a shutdown, a
// power cut, the task manager) with one whole release.
//
// Text form (ScriptText.h), written in one step (a temporary file renamed
// over the journal):
//
//   State=Replacing            Staging | Replacing | Placed | RollingBack
//   MadeFolder=C:\Apps\Kolvar  a folder the run created (repeated, innermost
//                              first): removed again when the run is undone
//   New=help.chm               a file that was not there before
//   Replace=kolvar.exe         a file replaced; its backup is <name>.backup
//   KeepInPlace=uninstall.exe  a file replaced that is never absent: its
//                              backup is a copy, the new file is renamed over it
//   [Finish]                   what the run writes once every file is in place
//   Id=Kolvar                  (uninstall entry, remembered folder, shortcuts)
//   ...
//
// A new file waits beside its target under <name>.staged.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {

extern const wchar_t kJournalName[];   // "install.journal"
extern const wchar_t kJournalNewName[];  // "install.journal.new": a write in progress
extern const wchar_t kStagedSuffix[];  // ".staged"
extern const wchar_t kBackupSuffix[];  // ".backup"

enum class JournalState {
  kStaging,      // new files are being put beside their targets; nothing replaced yet
  kReplacing,    // every new file is staged; files are being renamed into place
  kPlaced,       // every new file is in place; the finish and the clean-up are left
  kRollingBack,  // the run failed and is being undone
};

struct JournalFile {
  std::wstring name;         // plain name in the folder
  bool existed = false;      // a file of that name is replaced (kept as its backup)
  bool keepInPlace = false;  // replaced without ever being absent (backup by copy)
};

struct Journal {
  JournalState state = JournalState::kStaging;
  std::vector<std::wstring> madeFolders;  // full paths, innermost first
  std::vector<JournalFile> files;         // in the order they are put in place
  // The [Finish] section as written: key, value.
  std::vector<std::pair<std::wstring, std::wstring>> finish;
};

std::string JournalText(const Journal& journal);
// False, with `error`, for a text that is not a journal: an unknown state or
// key, or a file that is not a plain name (recovery touches only plain names
// in the folder that holds the journal).
bool ParseJournal(const std::string& utf8, Journal& out, std::string& error);

// Every value of `key` in the finish section, in order.
std::vector<std::wstring> FinishValues(const Journal& journal, const wchar_t* key);
std::wstring FinishValue(const Journal& journal, const wchar_t* key);

const wchar_t* StateName(JournalState state);

}  // namespace engine
