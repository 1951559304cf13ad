// Recognises a web server's HTML error page among downloaded data (the HTTP
// client hands over whatever body the server sent) and builds the message the
// stub shows for it. The message uses the message-box markup (ZMsgBox.h).
//
// Works on a given text, or on the first bytes of a downloaded file read
// through the files role.
#pragma once

#include <cstddef>
#include <string>

namespace stub {

class TFileSystem;

// Only this many leading characters are examined.
constexpr size_t kErrorPageWindow = 1000;

// Whether the first kErrorPageWindow characters of `text` look like an error
// page. Tags are found ignoring case, first occurrence only:
//   A: "<TITLE" before "404" before "</TITLE>";
//   B: "<HTML>" before "<HEAD>" before "<TITLE>" before "</TITLE>".
// Either test is enough, so B classes every page whose html, head and title
// tags come in that order as an error page, whatever its title says.
bool IsErrorPageText(const std::string& text);

// The message for an error page at `url`:
// "<B>404 File Not Found...</B><P><P>URL:  " + url + ".<P><P>Please make sure
// the file is available and access is allowed to this file."
std::string ErrorPageText(const std::string& url);

// IsErrorPageText of the first kErrorPageWindow bytes of `fileName` when that
// names an existing file, otherwise of `content`.
bool IsErrorPage(TFileSystem& files, const std::string& fileName, const std::string& content);
// ErrorPageText(url) when IsErrorPage(files, fileName, content), otherwise
// `fallback`.
std::string ErrorPageMessage(TFileSystem& files, const std::string& fileName,
                             const std::string& content, const std::string& url,
                             const std::string& fallback);

}  // namespace stub
