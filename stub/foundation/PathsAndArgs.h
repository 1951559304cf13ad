// What the program was given and where it runs, as plain texts: paths with
// backslashes, the arguments of a command line and their switches, the
// developer switch of the environment, and this process's id.
#pragma once

#include <cstdint>
#include <string>

namespace stub {

// ------------------------------------------------------------ paths
// Removes one trailing backslash (only from texts longer than 2 characters,
// and not when it is the second byte of a double-byte character), then adds
// one when `add`. "C:\" becomes "C:" without `add`; "\" stays.
std::string AdjustTrailingBackslash(const std::string& path, bool add);
// "\" becomes empty; a longer path loses one trailing backslash (not the
// second byte of a double-byte character).
std::string StripTrailingBackslash(const std::string& path);
// Doubled backslashes inside the path become single; a network path's leading
// pair and a pair ending the path stay. With `stripTrailing` the trailing
// backslash is removed as well.
std::string CollapseBackslashes(const std::string& path, bool stripTrailing);
// File name part of a path (after the last "\", "/" or ":").
std::string FileNamePart(const std::string& path);
// Directory part of a path without a trailing backslash ("" for a bare name).
std::string DirPart(const std::string& path);

// ------------------------------------------------------------ command line
// The arguments of `commandLine` without the program name, trimmed.
// `exeName` is the running executable's file name, `exePath` its full path.
std::string ArgumentsTextOf(const std::string& commandLine, const std::string& exeName,
                            const std::string& exePath);
// Whether `sw` occurs in `args`, ignoring case (an empty switch never does).
bool HasSwitchIn(const std::string& args, const std::string& sw);
// Value after the switch: "TRUE" for a switch without value, empty when
// absent; a value in double quotes keeps its blanks; otherwise it ends at a
// blank or "/". A switch followed by a blank and more text gives "".
std::string SwitchValueIn(const std::string& args, const std::string& sw);
// SwitchValueIn as signed 64-bit decimal; `def` when absent or not a number.
int64_t SwitchIntIn(const std::string& args, const std::string& sw, int64_t def);

// ------------------------------------------------------------ environment
// The developer switch: on when the environment variable "DVX" is exactly
// "746"; read on first use and kept. Tests may replace the reader (nullptr
// restores getenv) and reset the kept answer.
typedef const char* (*EnvReaderFn)(const char* name);
void SetEnvReader(EnvReaderFn reader);
void ResetDeveloperMode();
bool DeveloperMode();

// The id of this process (trace lines begin with it).
unsigned long CurrentProcessId();

}  // namespace stub
