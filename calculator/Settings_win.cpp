/*
 * Finds example.ini in the running executable's folder, working the path out afresh on each call,
 * and reads or writes single keys through the private-profile functions. ReadParameters and
 * LoadFields check that the file exists first, since a profile read of an absent file just yields
 * the fallback; SaveFields does no such check.
 */
#include <windows.h>

#include "Forms.h"
#include "Settings.h"

namespace calc {

const wchar_t kSugarSection[] = L"Options";
const wchar_t kGrainSection[] = L"Options_1";
const wchar_t* const kSugarKeys[5] = {L"kolvo1", L"kolvo2", L"kolvo3", L"kolvo4", L"kolvo5"};
const wchar_t* const kGrainKeys[4] = {L"V_kub", L"V_vod", L"S_dr", L"P_dr"};
const wchar_t kReadError[] = L"Ошибка при чтении!";
const wchar_t kFileMissing[] = L"Файл example.ini не найден!";

std::wstring SettingsPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A result equal to the buffer size means the path was cut, so the buffer doubles and the call
    // repeats; zero means the call failed, and the bare file name is returned.
    DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return L"example.ini";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  // With no separator at all, the folder part is empty and only the file name remains.
  size_t slash = path.find_last_of(L"\\/");
  path.resize(slash == std::wstring::npos ? 0 : slash + 1);
  return path + L"example.ini";
}

bool SettingsExist() {
  DWORD attr = GetFileAttributesW(SettingsPath().c_str());
  return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring ReadSetting(const wchar_t* section, const wchar_t* key, const wchar_t* fallback) {
  // A value longer than the buffer comes back cut; grow until it fits.
  std::wstring buf(256, L'\0');
  for (;;) {
    DWORD n = GetPrivateProfileStringW(section, key, fallback, &buf[0],
                                       static_cast<DWORD>(buf.size()), SettingsPath().c_str());
    // A cut value returns size − 1, so only n + 1 < size proves the whole value fit: a
    // 300-character value returns 255 in 256, then 300 in 1024. Beyond 1<<20 the cut text is kept
    // as it is.
    if (n + 1 < buf.size() || buf.size() > (1u << 20)) {
      buf.resize(n);
      return buf;
    }
    buf.resize(buf.size() * 4);
  }
}

bool WriteSetting(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
  return WritePrivateProfileStringW(section, key, value.c_str(), SettingsPath().c_str()) != FALSE;
}

bool ReadParameters(HWND__* owner, const wchar_t* section, const wchar_t* const* keys,
                    std::wstring* texts, int count) {
  if (!SettingsExist()) {
    ui::InfoBox(owner, kFileMissing);
    return false;
  }
  for (int i = 0; i < count; ++i) texts[i] = ReadSetting(section, keys[i], L"0");
  return true;
}

}  // namespace calc

namespace calc {

void LoadFields(HWND__* form, const wchar_t* section, const wchar_t* const* keys, const int* ids,
                int count) {
  if (!SettingsExist()) {
    ui::InfoBox(form, kFileMissing);
    return;
  }
  // An absent key falls back to kReadError, so the error text appears in that key's own field.
  for (int i = 0; i < count; ++i)
    ui::SetText(form, ids[i], ReadSetting(section, keys[i], kReadError));
}

bool SaveFields(HWND__* form, const wchar_t* section, const wchar_t* const* keys, const int* ids,
                int count) {
  for (int i = 0; i < count; ++i) {
    if (!WriteSetting(section, keys[i], ui::GetText(form, ids[i]))) {
      ui::ErrorBox(form, L"Unable to write to " + SettingsPath());
      return false;
    }
  }
  return true;
}

}  // namespace calc
