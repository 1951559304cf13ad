// The one error convention of the stub's own code: a function that can fail
// returns a TResult (or a TResultOf<T> when it also hands back a value), and
// a failure carries the reason in words a log line or a message box can show.
// An empty reason is never a failure: Fail("") still fails, with a stand-in
// reason, so "nothing said" cannot pass for success.
#pragma once

#include <string>
#include <utility>

namespace stub {

class [[nodiscard]] TResult {
 public:
  // Success.
  TResult() = default;
  static TResult Ok() { return TResult(); }
  // Out of line: a failure is built in many places, and the stand-in text
  // is one copy in the program.
  static TResult Fail(std::string reason);

  explicit operator bool() const { return !failed_; }
  // "" on success.
  const std::string& Reason() const { return reason_; }
  // Whether the failure was given words of its own; false on success and for
  // Fail(""), whose Reason() is the stand-in. For a text that adds a
  // failure's words only when there are some.
  bool Explained() const { return explained_; }

 private:
  bool failed_ = false;
  bool explained_ = false;
  std::string reason_;
};

// A value on success, a reason on failure. The value of a failed result is
// the default-constructed T.
template <class T>
class [[nodiscard]] TResultOf {
 public:
  TResultOf(T value) : value_(std::move(value)) {}  // NOLINT: success converts implicitly
  TResultOf(TResult failure) : status_(std::move(failure)) {}  // NOLINT: so does a failure

  explicit operator bool() const { return static_cast<bool>(status_); }
  const std::string& Reason() const { return status_.Reason(); }
  bool Explained() const { return status_.Explained(); }
  const TResult& Status() const { return status_; }
  const T& Value() const { return value_; }
  T& Value() { return value_; }

 private:
  T value_{};
  TResult status_;
};

}  // namespace stub
