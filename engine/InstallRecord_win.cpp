#include <windows.h>

#include "InstallRecord.h"
#include "ScriptText.h"

namespace engine {

bool ReadFileBytes(const std::wstring& path, std::string& out, size_t limit) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(f, &size) && (unsigned long long)size.QuadPart <= limit;
  if (ok) {
    out.resize((size_t)size.QuadPart);
    DWORD got = 0;
    ok = out.empty() || (ReadFile(f, &out[0], (DWORD)out.size(), &got, nullptr) && got == out.size());
  }
  CloseHandle(f);
  return ok;
}

bool ReadRecord(const std::wstring& folder, const std::wstring& id, InstallRecord& record) {
  std::string text, error;
  if (folder.empty() || !ReadFileBytes(folder + L"\\" + kRecordName, text, 1 << 20)) return false;
  if (!ParseRecord(text, record, error)) return false;
  return id.empty() || SameNoCase(record.id, id);
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(f, bytes.data(), (DWORD)bytes.size(), &written, nullptr) &&
            written == bytes.size();
  return CloseHandle(f) && ok;
}

bool WriteRecord(const std::wstring& folder, const InstallRecord& record) {
  return WriteFileBytes(folder + L"\\" + kRecordName, RecordText(record));
}

}  // namespace engine
