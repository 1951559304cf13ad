#include <windows.h>

#include "SLangId.h"

namespace stub {

std::string UserLanguageName() {
  // Read once: the stub's only thread is the main thread, and the language
  // entry chosen at start must not change under a running setup.
  static const int primary = PrimaryLanguageOfLocale(GetThreadLocale());
  return LanguageNameFromId(primary);
}

}  // namespace stub
