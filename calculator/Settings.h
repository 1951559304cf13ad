// The settings file "example.ini" beside the program: the recipe constants
// of the two wash calculators, sections "Options" (sugar) and "Options_1"
// (grain). Read and written through the platform's private-profile
// functions; opened only for one read or write, never cached.
#pragma once

#include <string>

struct HWND__;

namespace calc {

extern const wchar_t kSugarSection[];       // "Options"
extern const wchar_t kGrainSection[];       // "Options_1"
extern const wchar_t* const kSugarKeys[5];  // kolvo1..kolvo5
extern const wchar_t* const kGrainKeys[4];  // V_kub, V_vod, S_dr, P_dr
extern const wchar_t kReadError[];  // "Ошибка при чтении!", shown for a missing key
extern const wchar_t kFileMissing[];  // "Файл example.ini не найден!"

// Full path: the folder of the running executable plus "example.ini".
std::wstring SettingsPath();
bool SettingsExist();
std::wstring ReadSetting(const wchar_t* section, const wchar_t* key, const wchar_t* fallback);
// False when the system refused the write.
bool WriteSetting(const wchar_t* section, const wchar_t* key, const std::wstring& value);

// Reads every key of `section` with the default "0" into texts[0..count) when
// the file exists; otherwise shows kFileMissing above `owner` and leaves the
// texts as they were. True when the file was read.
bool ReadParameters(HWND__* owner, const wchar_t* section, const wchar_t* const* keys,
                    std::wstring* texts, int count);

}  // namespace calc

namespace calc {

// The settings windows' load and save: field ids[i] shows key keys[i].
// Load: the file missing gives kFileMissing and leaves the fields alone;
// a missing key shows kReadError. Save: every field's text unchanged; on a
// refused write the error "Unable to write to <path>" is shown and false
// returned (keys written before it keep their new values).
void LoadFields(HWND__* form, const wchar_t* section, const wchar_t* const* keys, const int* ids,
                int count);
bool SaveFields(HWND__* form, const wchar_t* section, const wchar_t* const* keys, const int* ids,
                int count);

}  // namespace calc
