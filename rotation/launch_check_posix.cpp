/*
 * Foretells a launch that cannot start by making the launch call's choices in the same order
 * without starting anything: an executable wins, then the opener found on PATH. A reason comes
 * back only when neither can take the text, or when a path names nothing.
 */
#include "rotation/launch_check_posix.h"

#include <sys/stat.h>

#include <cctype>

#include "rotation/program_lookup_posix.h"

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// "scheme:" of RFC 3986: a letter, then letters, digits, "+", "-" or ".".
bool HasUrlScheme(const std::string& text) {
  size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 ||
      !std::isalpha(static_cast<unsigned char>(text[0]))) {
    return false;
  }
  for (size_t i = 1; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> WhyLaunchCannotStart(const std::string& command_text) {
  if (command_text.empty() || ProgramNamedBy(command_text)) return std::nullopt;
  bool is_path = command_text.find('/') != std::string::npos;
  // The opener cannot open a file that is not there, whatever it is.
  if (is_path && !HasUrlScheme(command_text) && !Exists(command_text)) return "no such file";
  if (FindOnPath(kDesktopOpener)) return std::nullopt;
  if (!is_path) return "no such program on PATH, and no opener (xdg-open) to hand it to";
  if (HasUrlScheme(command_text)) return "no opener (xdg-open) to hand it to";
  return "not an executable program, and no opener (xdg-open) to hand it to";
}
