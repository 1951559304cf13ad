/*
 * Decides whether downloaded data is a server's HTML error page from the order of a few tags near
 * its start, and turns that verdict into the text to show. IsErrorPage prefers an existing file
 * over the given content, and ErrorPageMessage picks between the 404 text and the caller's
 * fallback.
 */
#include "ErrorPage.h"

#include "Files.h"
#include "Text.h"

namespace stub {

bool IsErrorPageText(const std::string& text) {
  const std::string head = text.substr(0, kErrorPageWindow);
  const size_t p1 = PosCI("<TITLE", head);
  const size_t p2 = PosCI("404", head);
  const size_t p3 = PosCI("</TITLE>", head);
  // Each chain needs its first position above 0 and every later one strictly greater, so a tag
  // reported as 0 breaks the chain.
  const bool a = p1 > 0 && p1 < p2 && p2 < p3;
  const size_t q1 = PosCI("<HTML>", head);
  const size_t q2 = PosCI("<HEAD>", head);
  const size_t q3 = PosCI("<TITLE>", head);
  const size_t q4 = PosCI("</TITLE>", head);
  const bool b = q1 > 0 && q1 < q2 && q2 < q3 && q3 < q4;
  return a || b;
}

std::string ErrorPageText(const std::string& url) {
  return "<B>404 File Not Found...</B><P><P>URL:  " + url + "." +
         "<P><P>Please make sure the file is available and access is allowed to this file.";
}

bool IsErrorPage(TFileSystem& files, const std::string& fileName, const std::string& content) {
  if (!fileName.empty() && files.FileExists(fileName))
    return IsErrorPageText(files.ReadFile(fileName, kErrorPageWindow, 0));
  return IsErrorPageText(content);
}

std::string ErrorPageMessage(TFileSystem& files, const std::string& fileName,
                             const std::string& content, const std::string& url,
                             const std::string& fallback) {
  return IsErrorPage(files, fileName, content) ? ErrorPageText(url) : fallback;
}

}  // namespace stub
