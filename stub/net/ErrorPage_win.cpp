/*
 * Decides whether a download is a server error page by judging part of the named file when it
 * exists and is not a directory, otherwise the given content, then picks the message to show.
 */
#include "ErrorPage.h"

#include "Files.h"

bool IsErrorPage(const std::string& fileName, const std::string& content) {
  // A name holding a NUL would be cut short by c_str() and could point at another file, so it
  // falls through to judging `content` instead.
  if (!fileName.empty() && fileName.find('\0') == std::string::npos) {
    const DWORD a = GetFileAttributesA(fileName.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY))
      return IsErrorPageText(ReadFilePart(fileName, kErrorPageWindow, 0));
  }
  return IsErrorPageText(content);
}

void ErrorPageMessage(const std::string& fileName, const std::string& content,
                      const std::string& url, const std::string& fallback,
                      std::string& message) {
  message = IsErrorPage(fileName, content) ? ErrorPageText(url) : fallback;
}
