/*
 * Turns errors into text for display. DescribeError splits a caught exception into a class name
 * and a message, while the other two functions format messages, each with its own rule for the
 * closing period.
 */
#include "toolkit/error_text.h"

#include <cstdio>
#include <typeinfo>

#if defined(__GNUC__)
#include <cxxabi.h>

#include <cstdlib>
#endif

#include "base/exceptions.h"

namespace {

std::string TypeName(const std::type_info& type) {
#if defined(__GNUC__)
  int status = 0;
  // The demangled name is allocated with malloc, so it is copied into a string and then freed.
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  if (status == 0 && readable) {
    std::string name = readable;
    std::free(readable);
    return name;
  }
#endif
  return type.name();
}

}  // namespace

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  // Characters that sort below the period, such as '!' or ')', get none added. The cast makes
  // bytes above 127 count as high, so text ending in a non-ASCII UTF-8 letter gets one.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

std::string LastResortText(std::string_view kind, std::string_view module, std::uintptr_t address,
                           std::string_view message) {
  char digits[24];
  // Pads to at least eight digits, so 0x401000 prints as 00401000; a 64-bit address takes up to
  // sixteen, which digits can hold.
  std::snprintf(digits, sizeof digits, "%08llX", static_cast<unsigned long long>(address));
  std::string text = "Exception " + std::string(kind) + " in module " + std::string(module) +
                     " at " + digits + ".\n" + std::string(message);
  if (!message.empty() && message.back() != '.') text += '.';
  return text;
}

ErrorDescription DescribeError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    return {e.ClassName(), e.what()};
  } catch (const std::exception& e) {
    // typeid on the reference gives the thrown object's own class, not std::exception.
    return {TypeName(typeid(e)), e.what()};
  } catch (...) {
    return {"Exception", ""};
  }
}
