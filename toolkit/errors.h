#pragma once
// The error kinds the toolkit itself raises.

#include "base/exceptions.h"

/// A resource the executable does not hold: "Resource <name> not found".
class EResourceNotFound : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EResourceNotFound"; }
};

/// A layout that cannot be read, or that names something the window class
/// does not have: "<resource> line <n>: <what>".
class ELayoutError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "ELayoutError"; }
};

/// No windowing system to connect to, or the system refused a window.
class EWindowingError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EWindowingError"; }
};
