// The error classes that escape to the standard error report.
#pragma once

#include <stdexcept>
#include <string>

namespace mottlex {

// Base class of the errors the standard error report shows with their own
// message.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  const std::string& Message() const noexcept { return message_; }

 private:
  // what() would do, but a copy keeps the message when the base is sliced.
  std::string message_ = what();
};

// An invalid floating-point operation, such as 0 / 0.
class EInvalidOp : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace mottlex
