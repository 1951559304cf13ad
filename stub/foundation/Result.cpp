#include "Result.h"

namespace stub {

TResult TResult::Fail(std::string reason) {
  TResult r;
  r.failed_ = true;
  r.reason_ = reason.empty() ? std::string("unknown error") : std::move(reason);
  return r;
}

}  // namespace stub
