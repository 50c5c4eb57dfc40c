#include "app/box_text.h"

#include <vector>

namespace {

constexpr size_t kContinuationIndent = 4;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The line with its column of blanks after an option made " - ".
std::string OptionLine(const std::string& line) {
  if (line.empty() || line[0] != '-') return line;
  size_t gap = line.find("  ");
  if (gap == std::string::npos) return line;
  size_t description = line.find_first_not_of(' ', gap);
  if (description == std::string::npos) return line.substr(0, gap);
  return line.substr(0, gap) + " - " + line.substr(description);
}

}  // namespace

std::string BoxText(const std::string& console_text) {
  std::vector<std::string> joined;
  for (const std::string& line : Lines(console_text)) {
    size_t indent = line.find_first_not_of(' ');
    std::string words = indent == std::string::npos ? "" : line.substr(indent);
    if (indent != std::string::npos && indent >= kContinuationIndent && !joined.empty() &&
        !joined.back().empty()) {
      joined.back() += ' ';
      joined.back() += words;
    } else {
      joined.push_back(OptionLine(words));
    }
  }
  while (!joined.empty() && joined.back().empty()) joined.pop_back();
  std::string text;
  for (size_t i = 0; i < joined.size(); ++i) {
    if (i > 0) text += '\n';
    text += joined[i];
  }
  return text;
}
