// The reference setup engine's install script: a small UTF-8 text carried in
// the package beside Engine.exe (the text form of ScriptText.h).
//
//   Product=Кольвар            shown in the engine's windows and the list of
//                              installed programs
//   Program=kolvar.exe         the installed program (shortcut target, started
//                              after a visible install, ended before removal)
//   Folder=Kolvar              default folder under the user's programs
//                              folder; also the name of the uninstall entry
//   Shortcut=Кольвар           Start-menu shortcut name (empty: none)
//   RegistryKey=Software\Kolvar  HKEY_CURRENT_USER key that remembers the folder
//   Publisher=Kolvar           shown in the list of installed programs
//   Version=3.1.1.2015         same
//   Keep=example.ini           a file the user changes: installed only where
//                              it is missing, kept by the uninstaller unless
//                              asked (the key may repeat)
//   Agent=update.exe           the update agent's file name in the folder:
//                              ended before removal, as is its transient copy
//   AgentSettings=app.original the agent's settings file: installed from the
//                              file of that name in the package, with the
//                              folder and shortcuts filled in and the agent's
//                              own state of an earlier install kept
//   AgentStartup=App updates   name of the agent's shortcut in the user's
//                              Startup folder (empty: none)
//   AgentCheck=Check for App updates  name of a Start-menu shortcut that
//                              asks the agent to check now (empty: none)
//   AgentData=app.info         a file the agent writes in the folder (its
//                              information file, ...): removed with the
//                              installation (the key may repeat)
//   [Russian]                  texts of one language (EngineTexts.h)
//   Caption=...
//
// Keys are matched without regard to case.
#pragma once

#include <string>
#include <vector>

#include "EngineTexts.h"
#include "ScriptText.h"

namespace engine {

struct InstallScript {
  std::wstring product;
  std::wstring program;
  std::wstring folder;
  std::wstring shortcut;
  std::wstring registryKey;
  std::wstring publisher;
  std::wstring version;
  std::vector<std::wstring> keep;
  std::wstring agent;
  std::wstring agentSettings;
  std::wstring agentStartup;
  std::wstring agentCheck;
  std::vector<std::wstring> agentData;
  std::vector<LanguageEntry> languages;
};

// Parses the script text. False, with `error` saying why, when the text is
// not in the script form, a key is unknown, or Program or Folder is missing
// or is not a plain name (a value that could point outside the target folder
// is refused, as are Shortcut, Keep, Agent and the agent's values that are
// not plain names), or an agent's value is given without Agent.
bool ParseInstallScript(const std::string& utf8, InstallScript& out, std::string& error);

// Reads the language sections of script lines into `out`; false with
// `error` for a key that is neither a text nor a font key.
bool ReadLanguages(const std::vector<ScriptLine>& lines, std::vector<LanguageEntry>& out,
                   std::string& error);

// Fixed names in the installed folder: the uninstaller (a copy of the
// engine) and the uninstall record.
extern const wchar_t kUninstallerName[];  // "uninstall.exe"
extern const wchar_t kRecordName[];       // "uninstall.dat"
extern const wchar_t kScriptName[];       // "install.script"
extern const wchar_t kLogName[];          // "install.log": the engine's log of its last run

// The files of the extraction folder that the engine installs: every name
// except the engine itself, the script, the fixed names above and the
// journal's (Journal.h),
// compared without regard to case; names that are not plain are skipped.
std::vector<std::wstring> FilesToInstall(const std::vector<std::wstring>& folderFiles,
                                         const std::wstring& engineName);

// The files the update agent makes in the folder while it runs, which go
// with the installation: its transient copy "X_" + Agent, the log of that
// copy ("X_" + Agent without its extension + ".log") and the AgentData
// files. Empty without an agent.
std::vector<std::wstring> AgentWorkFiles(const InstallScript& script);

// The command-line switch of the agent's check-for-update shortcut: a
// user's own check ("perform update cycle" with 2).
extern const wchar_t kAgentCheckArguments[];  // "/TEST=2"


}  // namespace engine
