#pragma once
// How errors are worded in the error box and in the last-resort box.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

/// The error box's text: the message, with "." appended when it is not
/// empty and its last character comes after "." in character code order.
std::string ErrorBoxText(std::string_view message);

/// The last-resort box's text, "Exception <kind> in module <module> at
/// <address>.\n<message><.>": the address as eight (or more) upper-case
/// hexadecimal digits, and "." after a message that is not empty and does
/// not end in ".".
std::string LastResortText(std::string_view kind, std::string_view module, std::uintptr_t address,
                           std::string_view message);

struct ErrorDescription {
  std::string kind;     // Exception::ClassName(), else the C++ type's name
  std::string message;  // what(); empty for an error that is no std::exception
};

/// The kind and message of a caught error.
ErrorDescription DescribeError(std::exception_ptr error);
