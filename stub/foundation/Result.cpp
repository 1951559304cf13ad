#include "Result.h"

namespace stub {

TResult TResult::Fail(std::string reason) {
  TResult r;
  r.failed_ = true;
  r.explained_ = !reason.empty();
  r.reason_ = r.explained_ ? std::move(reason) : std::string("unknown error");
  return r;
}

}  // namespace stub
