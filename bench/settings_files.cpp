/*
 * Builds INI text of a chosen size, turns size lists into byte counts and back into labels, and
 * replaces files on disk. SettingsText joins a small block of launcher keys with generated filler
 * sections, so the keys sit at one end of the text. The functions share no state; failures surface
 * as exceptions.
 */
#include "bench/settings_files.h"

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

// Sections of twenty keys each, until `size` bytes are reached.
std::string Filler(uint64_t size, std::string_view line_end) {
  std::string text;
  text.reserve(size + 256);
  // Both loops test the size before adding a line, so the text overshoots by less than one line
  // and never ends mid-line.
  for (uint64_t section = 0; text.size() < size; ++section) {
    text.append("[Other").append(std::to_string(section)).append("]").append(line_end);
    for (int key = 0; key < 20 && text.size() < size; ++key) {
      text.append("key").append(std::to_string(key)).append("=a value the launcher never reads");
      text.append(line_end);
    }
  }
  return text;
}

}  // namespace

std::string SettingsText(uint64_t size, KeysAt keys_at, const std::string& program,
                         std::string_view line_end) {
  std::string keys = LauncherKeys(program, line_end);
  // The keys count towards the size: with "/bin/true" and "\n" they take 60 bytes, leaving 964 of
  // 1024 for filler. The comparison also keeps the unsigned subtraction from wrapping.
  std::string filler = size > keys.size() ? Filler(size - keys.size(), line_end) : std::string();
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
