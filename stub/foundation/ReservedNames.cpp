// Reserved file names: one table of devices, for narrow and wide names.
#include "ReservedNames.h"

namespace stub {

namespace {

// Upper-case names, compared after ASCII upper-casing of the input.
const char* const kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM0", "COM1", "COM2",
                                "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
                                "LPT0", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6",
                                "LPT7", "LPT8", "LPT9", "CONIN$", "CONOUT$", "CLOCK$"};

// Every character up to and including space counts, control characters too. The unsigned cast
// keeps bytes above 127 from counting as negative.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsBlankOrControl(wchar_t c) { return static_cast<unsigned long>(c) <= ' '; }

// Only a–z are folded. Both sides must end together: "COM" against "COM1" fails, and so does
// "COM10", because the device ends first.
template <class Ch>
bool SameAsciiUpper(const Ch* begin, const Ch* end, const char* device) {
  for (; begin != end; ++begin, ++device) {
    if (*device == '\0') return false;
    Ch c = *begin;
    if (c >= 'a' && c <= 'z') c = static_cast<Ch>(c - 'a' + 'A');
    if (c != static_cast<Ch>(static_cast<unsigned char>(*device))) return false;
  }
  return *device == '\0';
}

// Only the text before the first dot counts, trimmed of blanks: " nul .txt" becomes "nul", which
// matches NUL.
template <class Ch>
bool DeviceName(const std::basic_string<Ch>& component) {
  const size_t dot = component.find(static_cast<Ch>('.'));
  const Ch* begin = component.data();
  const Ch* end = begin + (dot == std::basic_string<Ch>::npos ? component.size() : dot);
  while (begin != end && IsBlankOrControl(*begin)) ++begin;
  while (end != begin && IsBlankOrControl(end[-1])) --end;
  for (const char* device : kDevices)
    if (SameAsciiUpper(begin, end, device)) return true;
  return false;
}

// An empty component is never reserved by this rule.
template <class Ch>
bool BlankOrDotAtEnd(const std::basic_string<Ch>& component) {
  return !component.empty() && (component.back() == static_cast<Ch>(' ') ||
                                component.back() == static_cast<Ch>('.'));
}

}  // namespace

bool IsDeviceName(const std::string& component) { return DeviceName(component); }
bool IsDeviceName(const std::wstring& component) { return DeviceName(component); }

bool EndsInBlankOrDot(const std::string& component) { return BlankOrDotAtEnd(component); }
bool EndsInBlankOrDot(const std::wstring& component) { return BlankOrDotAtEnd(component); }

// Reserved when the name is a device or when it ends in a blank or a dot.
bool IsReservedName(const std::string& component) {
  return IsDeviceName(component) || EndsInBlankOrDot(component);
}
bool IsReservedName(const std::wstring& component) {
  return IsDeviceName(component) || EndsInBlankOrDot(component);
}

}  // namespace stub
