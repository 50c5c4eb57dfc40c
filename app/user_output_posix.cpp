#include <cstdio>

#include "app/user_output.h"

void ShowToUser(const std::string& text, const std::string&) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::string ShownSettingsText(const std::string& text) { return text; }
