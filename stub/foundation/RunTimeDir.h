// Values that a setup run could hand to the directory macros: the run-time
// directory table, the last exit code of a program started by the run, and
// the named-value provider behind the "<Entered...>" macros.
//
// The stub itself never fills any of them, so every entry reads as empty text
// and the exit code as 0; the setters exist for a host that does (and for
// tests). All of it is process-wide; ResetRunTimeValues puts it back.
#pragma once

#include <cstdint>
#include <string>

namespace stub {

constexpr int kRunTimeDirCount = 8;

// Entry 1..8; empty for an unset entry or an index outside the table.
std::string RunTimeDir(int index);
// Ignored for an index outside 1..8.
void SetRunTimeDir(int index, const std::string& folder);

int32_t LastExecutableExitCode();
void SetLastExecutableExitCode(int32_t code);

// Supplies the value of a name such as "UserName" or "SelectedLanguage";
// nullptr (the start value) makes every name empty.
typedef std::string (*NamedValueFn)(const std::string& name);
void SetNamedValueProvider(NamedValueFn provider);
std::string NamedValue(const std::string& name);

void ResetRunTimeValues();

}  // namespace stub
