/*
 * Turns a command text into an executable by one of two ways: a text with a "/" is tested as it
 * stands, a bare name is tried in each PATH entry in order until the first match.
 */
#include "rotation/program_lookup_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  // Folders usually have execute bits too, so access alone would accept them.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || name.empty()) return std::nullopt;
  std::string entries = path;
  size_t start = 0;
  for (;;) {
    size_t end = entries.find(':', start);
    // "/a::/b" yields "/a", "" and "/b".
    std::string folder = entries.substr(start, end == std::string::npos ? end : end - start);
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    if (end == std::string::npos) return std::nullopt;
    start = end + 1;
  }
}

std::optional<std::string> ProgramNamedBy(const std::string& command_text) {
  if (command_text.find('/') == std::string::npos) return FindOnPath(command_text);
  if (IsExecutableFile(command_text)) return command_text;
  return std::nullopt;
}
