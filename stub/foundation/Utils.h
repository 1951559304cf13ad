// Small helpers every module of the stub shares: texts, numbers, sizes,
// dates, paths, command-line switches, scrambled texts; and on Windows INI
// files, the registry, system names, own paths, shell and library look-ups.
//
// Texts are single-byte std::string in the system code page. Positions are
// 1-based, 0 meaning "not found". "Ignoring case" means comparing after
// upper-casing in the system code page (UpperText). No function here throws
// or changes its arguments; failures come back as a default value, an empty
// text, false or -1.
//
// Process-wide state (code-page hooks, the clock, the random seed, the
// developer switch) can be replaced or reset by tests through the Set*/Reset*
// functions below; nothing else is cached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX  // keep std::min/std::max usable in every includer
#endif
#include <windows.h>
#endif

// ------------------------------------------------------------ code page
// Upper-casing and the double-byte lead-byte test of the system code page.
// On Windows they are the system's (CharUpperBuffA, IsDBCSLeadByte);
// elsewhere ASCII upper-casing and no lead bytes. Tests may replace them;
// passing nullptr restores the default.
typedef void (*UpperFn)(std::string& text);
typedef bool (*LeadByteFn)(unsigned char c);
void SetCodePageHooks(UpperFn upper, LeadByteFn lead);
std::string UpperText(const std::string& text);
bool IsLeadByte(unsigned char c);

// ------------------------------------------------------------ texts
// Characters up to and including the blank (all control characters) are
// removed at both ends.
std::string Trim(const std::string& text);
std::string IntText(int64_t value);
std::string UIntText(uint64_t value);
// Strict signed 64-bit decimal: optional blanks around, optional sign, at
// least one digit, nothing else; false (out untouched) otherwise or on
// overflow.
bool ParseInt64(const std::string& text, int64_t& out);

// Every occurrence of `find` replaced, left to right without overlap; the
// inserted text is never searched again. An empty `find` changes nothing.
std::string ReplaceAll(const std::string& text, const std::string& find,
                       const std::string& replacement);
// The same, occurrences found ignoring case; the rest keeps its case.
std::string ReplaceAllCI(const std::string& text, const std::string& find,
                         const std::string& replacement);
std::string ReplaceChar(const std::string& text, char oldChar, char newChar);
// Position of the first occurrence ignoring case; 0 when absent or `find` is
// empty.
size_t PosCI(const std::string& find, const std::string& text);
// Like PosCI, searching from position `from` (1 or less: the whole text; past
// the end: 0). The result counts from the start of the text.
size_t PosCIFrom(const std::string& find, const std::string& text, int64_t from);
// Position of the last occurrence (case-sensitive); 0 when absent or empty.
size_t LastPos(const std::string& find, const std::string& text);
// Whether the first occurrence of `prefix` is at position 1 (an empty prefix
// occurs nowhere, so it gives false).
bool StartsWith(const std::string& prefix, const std::string& text, bool ignoreCase);
// Whether the text ends with `suffix` (an empty suffix always does).
bool EndsWith(const std::string& suffix, const std::string& text, bool ignoreCase);
bool SameTextTrim(const std::string& a, const std::string& b);
std::string IfThenText(bool condition, const std::string& a, const std::string& b);
std::string BoolText(bool value);  // "TRUE" / "FALSE"
// Text before / after the first `separator`; `def` when there is none (or the
// separator is empty).
std::string TextBefore(const std::string& text, const std::string& separator,
                       const std::string& def);
std::string TextAfter(const std::string& text, const std::string& separator,
                      const std::string& def);
std::string ReverseText(const std::string& text);
// A text that is exactly one quote character becomes empty; a longer one loses
// all leading and trailing quote characters, always when `force`, otherwise
// only when it both begins and ends with one.
std::string Unquote(const std::string& text, char quote, bool force);
// Unquote(Trim(text), '"', force).
std::string TrimUnquote(const std::string& text, bool force);
// Filler put in front up to `width` characters; longer texts unchanged.
std::string PadLeft(const std::string& text, int width, char filler);
std::string ZeroPad(const std::string& numberText, int width);
std::string ZeroPad(int64_t number, int width);

// ------------------------------------------------------------ numbers
// "," every three digits left of the decimal point "." (or of the end). A
// leading sign is left alone. Meant for non-negative numbers.
std::string ThousandsText(const std::string& numberText);
// value / unit: with decimals >= 1 one decimal place ("1.5"), otherwise the
// quotient rounded up to a whole number; with `thousands` ThousandsText
// applied. A unit of 0 or less counts as 1.
std::string SizeText(bool thousands, int decimals, int64_t value, int64_t unit);
// numerator / denominator with exactly `decimals` places, rounded to the
// nearest, a tie to the even digit (as "%.*f" rounds an exact quotient); a
// denominator of 0 or less counts as 1. Denominators up to 2^59, which covers
// every size unit. The stub formats its few decimals here rather than pull in
// the C library's floating-point printf.
std::string FixedText(int64_t numerator, int64_t denominator, int decimals);
std::string KBText(bool thousands, int decimals, int64_t value);
std::string MBText(bool thousands, int decimals, int64_t value);
// Trimmed, upper-cased text read as digits of "0123456789ABCDEF" in `base`,
// the last character weighted 1; a character outside that table counts as -1.
// Wraps around in signed 64 bits; empty text gives 0.
int64_t ParseRadix(const std::string& text, int base);
// ParseRadix base 16 after removing a leading "0x" (any case).
int64_t HexToInt(const std::string& text);
// Every byte as two upper-case hexadecimal digits, no separators.
std::string HexDump(const std::string& text);
// Bytes from consecutive digit pairs; a final single digit is ignored unless
// it is the whole text.
std::string HexToText(const std::string& hex);
int64_t Min64(int64_t a, int64_t b);
int64_t Max64(int64_t a, int64_t b);
int64_t EnsureRange64(int64_t value, int64_t low, int64_t high);

// ------------------------------------------------------------ dates
struct SDateTime {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};
// Days since 30 December 1899, time of day as the fraction, and back.
double DateTimeToDays(const SDateTime& dt);
SDateTime DaysToDateTime(double days);
// "05-JUN-2009"
std::string DateText(const SDateTime& dt);
// "05-JUN-2009 14:03:09"
std::string DateTimeText(const SDateTime& dt);
// "dd/mm/yy HH:NN:SS" where "/" and ":" are the given locale separators.
std::string ShortDateTimeText(const SDateTime& dt, char dateSep = '/', char timeSep = ':');

// The local date and time. Tests may replace the source; nullptr restores the
// system clock.
typedef SDateTime (*NowFn)();
void SetNowSource(NowFn now);
SDateTime NowLocal();
// NowLocal as whole seconds since 30 December 1899 (the agent's "seconds
// time"), rounded to the nearest second.
int64_t NowSeconds();

// A high-resolution counter and its frequency per second. Tests may replace
// them; nullptr restores the default (a monotonic system counter).
typedef uint64_t (*CounterFn)();
void SetCounterSource(CounterFn counter, CounterFn frequency);
// counter * 1000 / frequency, rounded.
int64_t PerfMilliseconds();

// The process-wide pseudo-random generator (32-bit linear congruential,
// seed' = seed * 134775813 + 1, result = seed' * n >> 32). Its sequence is the
// same on every platform for the same seed, which the package builder relies
// on for repeatable output.
void SetRandomSeed(uint32_t seed);
uint32_t RandomSeed();
// 0 .. n-1; 0 when n is 0.
uint32_t RandomBelow(uint32_t n);
// low .. high inclusive (the two are swapped when given the wrong way round);
// reseeds the generator from the low 32 bits of the counter first.
int64_t RandomRange(int64_t high, int64_t low);

// ------------------------------------------------------------ geometry
// points * dpi / 72, rounded half away from zero.
int PointsToPixelsAt(int points, int dpi);
// Left/top that centre a width x height window in the given area (quotients
// truncated toward zero, so an oversized window gets a negative offset).
void CenterInArea(int areaLeft, int areaTop, int areaWidth, int areaHeight,
                  int width, int height, int& left, int& top);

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

// ------------------------------------------------------------ registry texts
// Registry roots by name, independent of the Windows headers.
enum TRegRoot {
  rrClassesRoot, rrCurrentUser, rrLocalMachine, rrUsers, rrCurrentConfig, rrDynData
};
// "HKEY_LOCAL_MACHINE"/"HKLM" and the like, ignoring case; any other name
// gives rrCurrentUser.
TRegRoot RegRootFromName(const std::string& name);
// Root and subkey of a textual key path ("HKLM\Software\X"). A path not
// beginning with "HK" is a subkey of HKEY_CURRENT_USER.
void SplitRegPath(const std::string& path, TRegRoot& root, std::string& subkey);
// Registry value types used by RegValueText.
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiSz = 7;
// A queried value as text: REG_DWORD of exactly 4 bytes in unsigned decimal;
// REG_MULTI_SZ of more than 2 bytes without its trailing NULs and every other
// NUL written as "<0>"; anything else the bytes up to the first NUL.
std::string RegValueText(uint32_t type, const char* data, size_t size);

// ------------------------------------------------------------ messages
// A system message without its trailing control characters, blanks and full
// stops.
std::string TrimMessageTail(const std::string& message);
// What LastErrorText gives when the message cannot be looked up.
extern const char kLastErrorFallback[];

// ------------------------------------------------------------ process
// The id of this process (trace lines begin with it).
unsigned long CurrentProcessId();

// ------------------------------------------------------------ switches
// The developer switch: on when the environment variable "DVX" is exactly
// "746"; read on first use and kept. Tests may replace the reader (nullptr
// restores getenv) and reset the kept answer.
typedef const char* (*EnvReaderFn)(const char* name);
void SetEnvReader(EnvReaderFn reader);
void ResetDeveloperMode();
bool DeveloperMode();

// ------------------------------------------------------------ scrambling
// Reversible scrambling of short texts stored in packages (constants in
// ScrambleConst.h). Scrambling a text that already carries the prefix, or
// unscrambling one that does not, returns it unchanged. `hexForm` writes the
// scrambled result as hexadecimal pairs / reads it from them. The key is drawn
// from the process-wide generator (SetRandomSeed makes it repeatable). A text
// that is the prefix alone unscrambles to the empty text.
std::string Scramble(const std::string& text, bool scramble, bool hexForm);
// The same with a given key character (scrambling only), for callers that
// need a fixed output.
std::string ScrambleWithKey(const std::string& text, unsigned char key, bool hexForm);

#ifdef _WIN32
// ============================================================ Win32 half

// ------------------------------------------------------------ INI files
// Over the private-profile functions; `file` is a full path.
// An empty section returns `def` without touching the file; a key that is
// missing or whose value is empty reads as `def`. Values are read through a
// 10241-character buffer.
std::string ReadIniString(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& def);
// ReadIniString as signed 64-bit decimal; `def` when missing or not a number.
int64_t ReadIniInt(const std::string& file, const std::string& section,
                   const std::string& key, int64_t def);
bool WriteIniString(const std::string& file, const std::string& section,
                    const std::string& key, const std::string& value);
bool WriteIniInt(const std::string& file, const std::string& section,
                 const std::string& key, int64_t value);

// ------------------------------------------------------------ registry
// Build setting: callers pass it to RegReadValue as the view flag.
constexpr bool Registry64View = false;
HKEY RegRootKey(TRegRoot root);
// The value `valueName` ("" = the key's default value) under the textual key
// path, read-only (KEY_READ, plus KEY_WOW64_64KEY with `view64`), as text
// (see RegValueText); `def` when the key or value cannot be read or the value
// is larger than 10241 bytes.
std::string RegReadValue(const std::string& keyPath, const std::string& valueName,
                         const std::string& def, bool view64);

// ------------------------------------------------------------ system
bool IsWinNT();
// "HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows[ NT]\CurrentVersion"
std::string WindowsVersionKey();
std::string LoggedUserName();    // trimmed; "" on failure
std::string ComputerNameText();  // trimmed; "" on failure
std::string RegisteredOwner();   // default LoggedUserName
std::string RegisteredOrganization();
std::string UserDomainName();  // domain of LoggedUserName's account; "" on failure
// "major.minor.release.build" of the fixed version information; "" when the
// file has none. An empty name means the running executable.
std::string FileVersionText(const std::string& file);
// The system message of the calling thread's last error code, its tail
// trimmed; kLastErrorFallback for codes with the top bit set.
std::string LastErrorText();

// ------------------------------------------------------------ own paths
// Full path of the running executable; with `nameOnly` its file name without
// the last extension.
std::string ExePath(bool nameOnly);
std::string ExeDir(bool trailingBackslash);
std::string WindowsDir(bool trailingBackslash);
std::string SystemDir(bool trailingBackslash);
std::string TempDir(bool trailingBackslash);

// ------------------------------------------------------------ command line
// The real command line (GetCommandLineA) unless a test installed a source;
// nullptr restores the real one.
typedef const char* (*CommandLineFn)();
void SetCommandLineSource(CommandLineFn source);
std::string ArgumentsText();
bool HasSwitch(const std::string& sw);
std::string SwitchValue(const std::string& sw);
int64_t SwitchInt(const std::string& sw, int64_t def);

// ------------------------------------------------------------ shell, libraries
// Opens `file` with its default verb (ShellExecuteA, desktop as owner, no
// working folder); true when the shell reports success.
bool ShellOpen(const std::string& file, const std::string& parameters, int showMode);
// Loads a library given by name from the system directory only, never from
// the program's own folder, the current folder or the PATH, so a DLL planted
// beside a downloaded setup file is never picked up. A name with a path is
// loaded from exactly that path. nullptr on failure.
HMODULE LoadSystemLibrary(const std::string& name);
// Address of `procedure` in the library `library` (loaded as by
// LoadSystemLibrary and kept loaded); nullptr when either is missing.
FARPROC LoadProc(const std::string& library, const std::string& procedure);
// The same, handing back the library handle, which the caller frees with
// FreeLibrary; `handle` is nullptr when the procedure is missing.
FARPROC LoadProc(const std::string& library, const std::string& procedure, HMODULE& handle);
// Loads "shell32.dll", "USP10.dll", "MSLS31.dll" and "RICHED32.DLL" for the
// whole run with the system's file-error boxes suppressed; missing ones are
// skipped. Returns how many were loaded.
int LoadStartupLibraries();

// ------------------------------------------------------------ geometry, locale
// points * vertical screen dpi / 72, rounded; the dpi is read once.
int PointsToPixels(int points);
// Left/top that centre a width x height window in the desktop work area.
void CenterInWorkArea(int width, int height, int& left, int& top);
// The window's title (at most 1023 characters); "" for no window.
std::string WindowTextOf(HWND window);
// The user's date and time separators ('/' and ':' when unreadable).
char LocaleDateSeparator();
char LocaleTimeSeparator();
#endif
