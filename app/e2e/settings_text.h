#pragma once
// Reading a settings file in the end-to-end tests, independently of the
// launcher's own INI engine: lines, values and the lines a run must keep.

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The non-empty lines of a text, ended by CR, LF or both.
inline std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    if (end > start) lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline std::string Trimmed(std::string_view text) {
  const char* blanks = " \t";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

inline std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

/// A value as an INI reader sees it, enough for the files of these tests:
/// the first key of the name in the first section of the name, with blanks
/// and one pair of double quotes dropped; names without regard to case.
inline std::optional<std::string> Lookup(std::string_view text, const std::string& section,
                                         const std::string& key) {
  std::optional<std::string> current;
  for (const std::string& raw : Lines(text)) {
    std::string line = Trimmed(raw);
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      if (current && Lower(*current) == Lower(section)) return std::nullopt;
      current = Trimmed(line.substr(1, line.size() - 2));
      continue;
    }
    std::size_t equals = line.find('=');
    if (!current || Lower(*current) != Lower(section) || equals == std::string::npos) continue;
    if (Lower(Trimmed(line.substr(0, equals))) != Lower(key)) continue;
    std::string value = Trimmed(line.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return std::nullopt;
}

/// Whether every line is a comment, a section line or a key line.
inline bool IsWellFormed(std::string_view text) {
  const std::vector<std::string> lines = Lines(text);
  return std::all_of(lines.begin(), lines.end(), [](const std::string& raw) {
    std::string line = Trimmed(raw);
    return line.empty() || line.front() == ';' || (line.front() == '[' && line.back() == ']') ||
           line.find('=') != std::string::npos;
  });
}

/// A line of a key that the launcher itself writes ("Date", "Program").
inline bool IsLaunchersOwnLine(const std::string& line) {
  std::string name = Lower(Trimmed(line.substr(0, line.find('='))));
  return line.find('=') != std::string::npos && (name == "date" || name == "program");
}

/// Whether every line of `before` but the launcher's own is in `after`, in
/// the same order.
inline bool KeepsEveryLine(std::string_view before, std::string_view after) {
  std::vector<std::string> kept = Lines(after);
  auto next = kept.begin();
  for (const std::string& line : Lines(before)) {
    if (IsLaunchersOwnLine(line)) continue;
    next = std::find(next, kept.end(), line);
    if (next == kept.end()) return false;
    ++next;
  }
  return true;
}
