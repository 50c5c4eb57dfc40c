#include "rotation/launch_check_posix.h"

#include <sys/stat.h>

#include <cctype>

#include "rotation/launch_call.h"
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

// The text before the first blank, when the text holds one.
std::optional<std::string> FirstWordOfSeveral(const std::string& text) {
  size_t blank = text.find_first_of(" \t");
  if (blank == std::string::npos || blank == 0) return std::nullopt;
  return text.substr(0, blank);
}

LaunchPlan CannotStart(std::string reason) { return {{}, std::move(reason)}; }

// The opener with `target` as its one argument; a target that starts with
// "-" (only a relative path can: a URL starts with a letter) would read as
// one of the opener's options.
LaunchPlan Opened(const std::string& target, const char* without_opener) {
  std::optional<std::string> opener = FindOnPath(kDesktopOpener);
  if (!opener) return CannotStart(without_opener);
  return {{*opener, target[0] == '-' ? "./" + target : target}, std::nullopt};
}

}  // namespace

LaunchPlan PlanLaunch(const std::string& command_text) {
  if (command_text.empty()) return {};
  if (std::optional<std::string> program = ProgramNamedBy(command_text)) return {{*program}, {}};
  if (Exists(command_text)) {
    return Opened(command_text,
                  "not an executable program, and no opener (xdg-open) to hand it to");
  }
  if (HasUrlScheme(command_text)) return Opened(command_text, "no opener (xdg-open) to hand it to");
  if (std::optional<std::string> word = FirstWordOfSeveral(command_text);
      word && ProgramNamedBy(*word)) {
    return CannotStart(std::string(kArgumentsNotSupported) + " (the program \"" + *word +
                       "\" alone would start)");
  }
  if (command_text.find('/') != std::string::npos) return CannotStart("no such file");
  return CannotStart("no such program on PATH, and no such file");
}

std::optional<std::string> WhyLaunchCannotStart(const std::string& command_text) {
  return PlanLaunch(command_text).cannot_start;
}
