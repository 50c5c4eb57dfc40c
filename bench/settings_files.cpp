#include "bench/settings_files.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <stdexcept>

namespace {

std::string LauncherKeys(const std::string& program, std::string_view line_end) {
  std::string text;
  for (std::string_view line : {std::string_view("[First]"), std::string_view("First=No"),
                                std::string_view("[Programs]"), std::string_view("Total=1")}) {
    text.append(line).append(line_end);
  }
  text.append("0=").append(program).append(line_end);
  text.append("1=").append(program).append(line_end);
  return text;
}

// Sections of keys the launcher never reads, until `size` bytes are reached:
// `keys_per_section` keys each, or (0) as many as a quarter of the size
// holds; with `no_keys`, short section lines alone.
std::string Filler(uint64_t size, std::string_view line_end, uint64_t keys_per_section,
                   bool no_keys) {
  std::string text;
  text.reserve(size + 256);
  if (no_keys) {
    for (uint64_t section = 0; text.size() < size; ++section) {
      text.append("[s").append(std::to_string(section)).append("]").append(line_end);
    }
    return text;
  }
  uint64_t section_size = keys_per_section == 0 ? size / 4 + 1 : size;
  for (uint64_t section = 0; text.size() < size; ++section) {
    uint64_t section_end = std::min(size, text.size() + section_size);
    text.append("[Other").append(std::to_string(section)).append("]").append(line_end);
    for (uint64_t key = 0;
         (keys_per_section == 0 || key < keys_per_section) && text.size() < section_end; ++key) {
      text.append("key").append(std::to_string(key)).append("=a value the launcher never reads");
      text.append(line_end);
    }
  }
  return text;
}

}  // namespace

std::string ShapeName(Shape shape) {
  switch (shape) {
    case Shape::kTwentyKeys:
      return "sections of twenty keys";
    case Shape::kOneKey:
      return "one-key sections";
    case Shape::kFourHuge:
      return "four huge sections";
    case Shape::kNoKeys:
      return "sections without keys";
  }
  return "";
}

std::string SettingsText(uint64_t size, KeysAt keys_at, const std::string& program,
                         std::string_view line_end, Shape shape) {
  std::string keys = LauncherKeys(program, line_end);
  uint64_t keys_per_section = shape == Shape::kTwentyKeys ? 20 : shape == Shape::kOneKey ? 1 : 0;
  std::string filler = size > keys.size() ? Filler(size - keys.size(), line_end, keys_per_section,
                                                   shape == Shape::kNoKeys)
                                          : std::string();
  return keys_at == KeysAt::kFirst ? keys + filler : filler + keys;
}

std::vector<uint64_t> ParseSizes(std::string_view text) {
  std::vector<uint64_t> sizes;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(" ,", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    uint64_t number = 0;
    // Parsing stops at the first non-digit, so "10M" gives 10 with unit "M", hence 10485760.
    auto [rest, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    std::string_view unit(rest, word.data() + word.size() - rest);
    uint64_t scale = unit == ""    ? 1
                     : unit == "K" ? 1024
                     : unit == "M" ? 1024 * 1024
                     : unit == "G" ? uint64_t{1024} * 1024 * 1024
                                   : 0;
    if (error != std::errc() || number == 0 || scale == 0) {
      throw std::invalid_argument("not a size: " + std::string(word));
    }
    sizes.push_back(number * scale);
  }
  return sizes;
}

std::string SizeName(uint64_t size) {
  const char* units[] = {"B", "KB", "MB", "GB"};
  int unit = 0;
  // Divides only while nothing is lost: 10485760 becomes "10 MB", but 1536 stays "1536 B".
  while (unit < 3 && size >= 1024 && size % 1024 == 0) {
    size /= 1024;
    ++unit;
  }
  return std::to_string(size) + " " + units[unit];
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  // A failed open or write leaves the stream in a failed state, so this one check catches both.
  if (!file.flush()) throw std::runtime_error("cannot write " + path);
}
