#include <cstdio>

#include "app/user_output.h"

namespace {

void WriteTo(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

void ShowToUser(const std::string& text, const std::string&) { WriteTo(stdout, text); }

void ShowErrorToUser(const std::string& text, const std::string&) { WriteTo(stderr, text); }

std::string ShownSettingsText(const std::string& text) { return text; }

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}
