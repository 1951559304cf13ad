// Error-page recognition on texts: the two tag tests, case, the 1000-character
// window, and the message built for an error page.
#include "ErrorPage.h"

#include <gtest/gtest.h>

#include <string>

namespace stub {

namespace {

// The start of nginx's own 404 answer.
const char kNginx404[] =
    "<html>\r\n<head><title>404 Not Found</title></head>\r\n<body>\r\n"
    "<center><h1>404 Not Found</h1></center>\r\n<hr><center>nginx</center>\r\n"
    "</body>\r\n</html>\r\n";

TEST(IsErrorPageText, Table) {
  // The 19 characters of "<html><head><title>" plus 990 blanks put "</title>" at 1009, outside the
  // 1000-character window, so neither tag test can finish.
  const std::string pad(990, ' ');
  // The window cases are sized by hand: 976 blanks plus the 18-character "<title>404</title>" end
  // at 994, inside the window, while "<title>" plus 1000 dots puts "404" at 1007, beyond it.
  const struct {
    const char* what;
    std::string text;
    bool errorPage;
  } cases[] = {
      {"a server's 404 page (both tests)", kNginx404, true},
      {"upper-case tags", "<HTML><HEAD><TITLE>404 Not Found</TITLE></HEAD></HTML>", true},
      {"title before head, 404 inside it (test A)",
       "<html><title>Error 404</title><head></head>", true},
      {"title with attributes holding 404 (test A)", "<title lang=en>404</title>", true},
      {"any page with html, head, title in order (test B)",
       "<html><head><title>Welcome</title></head><body>ok</body></html>", true},
      {"404 outside the title", "<html><title>Gone</title><head></head>404", false},
      {"404 before the title", "404 <title>Gone</title>", false},
      {"head before html", "<head><html><title>x</title>", false},
      {"title not closed", "<html><head><title>404 Not Found", false},
      {"a setup program's first bytes", std::string("MZ\x90\0\x03\0\0\0PE\0\0L\x01", 14), false},
      {"plain text", "[Info]\r\nVersion=2.1\r\n", false},
      {"empty", "", false},
      {"404 only after the first 1000 characters",
       "<title>" + std::string(1000, '.') + "404</title>", false},
      {"closing tag cut off by the window", "<html><head><title>" + pad + "</title>", false},
      {"markers just inside the window", std::string(976, ' ') + "<title>404</title>", true},
  };
  // Each case fails on its own with its description. "404 outside the title" is false because its
  // head follows the title, breaking test B, and its 404 follows "</title>", breaking test A.
  for (const auto& c : cases) EXPECT_EQ(c.errorPage, IsErrorPageText(c.text)) << c.what;
}

// The expected text is written out in full, so any change to the message's wording or markup shows
// here.
TEST(ErrorPageText, NamesTheUrlInMarkup) {
  EXPECT_EQ(
      "<B>404 File Not Found...</B><P><P>URL:  http://h/info.ini.<P><P>"
      "Please make sure the file is available and access is allowed to this file.",
      ErrorPageText("http://h/info.ini"));
}

}  // namespace

}  // namespace stub
