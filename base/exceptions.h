#pragma once
// The error kinds the launcher raises. Every error the program's own code
// raises derives from Exception, so the shell can show its kind and message.

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  /// The kind's name as the last-resort error box shows it.
  virtual const char* ClassName() const noexcept { return "Exception"; }
};

/// A settings write the system refused: "Unable to write to <path>".
class EIniFileException : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EIniFileException"; }
};

/// A text that is no valid date: "'<text>' is not a valid date".
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EConvertError"; }
};
