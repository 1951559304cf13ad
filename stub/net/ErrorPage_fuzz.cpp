// libFuzzer target of a server's reply as the stub takes it: the body comes
// through the transfer loop in pieces of the sizes a connection happens to
// deliver, against the announced length, and the received text then goes
// through the error-page check; the URL through the name and scheme helpers.
//
// Input: url \x1F piece sizes (one byte each) \x1F body; the input's length
// picks whether the length is announced, and how.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "ErrorPage.h"
#include "FuzzInput.h"
#include "InetHTTP.h"

using namespace stub;

namespace {

class Reply : public TDownloadSource {
 public:
  Reply(const std::string& body, const std::string& pieces) : body_(body), pieces_(pieces) {}
  TResultOf<uint32_t> Read(char* buffer, uint32_t max) override {
    // A piece size of 255 is a broken connection.
    const unsigned want = pieces_.empty() ? 255u : (unsigned char)pieces_[turn_++ % pieces_.size()];
    if (want == 255 && !pieces_.empty()) return TResult::Fail("connection reset");
    const uint32_t got =
        uint32_t(std::min<size_t>({size_t(max), size_t(want ? want : max), body_.size() - at_}));
    std::copy(body_.begin() + long(at_), body_.begin() + long(at_ + got), buffer);
    at_ += got;
    return got;
  }

 private:
  const std::string& body_;
  const std::string& pieces_;
  size_t at_ = 0, turn_ = 0;
};

class Text : public TDownloadSink {
 public:
  std::string text;
  TResult Data(const char* data, size_t size) override {
    text.append(data, size);
    return TResult::Ok();
  }
};


std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> f = fuzz::Fields(data, size, 3);
  const std::string &url = f[0], &pieces = f[1], &body = f[2];
  uint32_t announced = kUnknownSize;
  if (size % 3 == 1) announced = uint32_t(body.size());
  if (size % 3 == 2) announced = uint32_t(body.size() / 2 + size % 7);

  Reply reply(body, pieces);
  Text sink;
  const bool noAbort = false;
  const TTransferResult r = TransferBody(reply, sink, announced, DownloadDisplayName(url),
                                         TProgress(), nullptr, noAbort);
  fuzz::Check(r.received == sink.text.size() && body.compare(0, sink.text.size(), sink.text) == 0,
              "what was received is the start of the body, counted right");
  fuzz::Check(!r.status || announced == kUnknownSize || r.received == announced,
              "a body of the wrong length is an error");

  const bool page = IsErrorPageText(sink.text);
  fuzz::Check(page == IsErrorPageText(sink.text.substr(0, kErrorPageWindow)),
              "only the first characters are examined");
  fuzz::Check(page == IsErrorPageText(Upper(sink.text)), "tags are found ignoring case");
  ErrorPageText(url);
  const std::string withScheme = WithHttpScheme(url);
  fuzz::Check(withScheme == url || withScheme == "http://" + url, "a scheme is only put in front");
  const std::string name = DownloadDisplayName(url);
  fuzz::Check(name.find_first_of("/\\:") == std::string::npos, "the display name is a bare name");
  fuzz::Check(!IsTempDownloadOf(name, name), "a target is never its own temporary file");
  return 0;
}
