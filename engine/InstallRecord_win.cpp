/*
 * Reads and writes the uninstall record in an installed folder with Win32 file calls. ReadRecord
 * loads at most 1 MiB through ReadFileBytes, parses it with ParseRecord and, when an id is given,
 * accepts it only if the record's id matches it without regard to case. WriteRecord writes
 * RecordText through WriteFileBytes, replacing any file there.
 */
#include <windows.h>

#include "InstallRecord.h"
#include "ScopedWin.h"
#include "ScriptText.h"

using stub::TScopedHandle;

namespace engine {

bool ReadFileBytes(const std::wstring& path, std::string& out, size_t limit) {
  TScopedHandle f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr));
  if (!f) return false;
  LARGE_INTEGER size;
  // A file over `limit` is refused before `out` is touched, so `out` keeps its old contents.
  if (!GetFileSizeEx(f.Get(), &size) || (unsigned long long)size.QuadPart > limit) return false;
  out.resize((size_t)size.QuadPart);
  DWORD got = 0;
  return out.empty() ||
         (ReadFile(f.Get(), &out[0], (DWORD)out.size(), &got, nullptr) && got == out.size());
}

bool ReadRecord(const std::wstring& folder, const std::wstring& id, InstallRecord& record) {
  std::string text, error;
  if (folder.empty() || !ReadFileBytes(folder + L"\\" + kRecordName, text, 1 << 20)) return false;
  if (!ParseRecord(text, record, error)) return false;
  return id.empty() || SameNoCase(record.id, id);
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  TScopedHandle f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return false;
  DWORD written = 0;
  bool ok = WriteFile(f.Get(), bytes.data(), (DWORD)bytes.size(), &written, nullptr) &&
            written == bytes.size();
  // The handle is closed here so that a failing close also makes the write fail.
  return CloseHandle(f.Release()) && ok;
}

bool WriteRecord(const std::wstring& folder, const InstallRecord& record) {
  return WriteFileBytes(folder + L"\\" + kRecordName, RecordText(record));
}

}  // namespace engine
