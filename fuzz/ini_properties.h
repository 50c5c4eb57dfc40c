#pragma once
// The INI engine's properties, shared by the text and the file fuzz targets:
// which names and values the format can hold, and which other reads a write
// of one key must leave as they were. Written from the rules in
// settings/ini_text.h, not from its code.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ini_text.h"

namespace ini_properties {

/// The blanks the engine skips around lines, names and values.
inline bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1a';
}

inline bool HoldsLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

/// A name as a caller's C string gives it: up to its first NUL, without the
/// blanks around it.
inline std::string_view CallerForm(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
  while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
  return name;
}

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

/// Names match without regard to ASCII case.
inline bool SameName(std::string_view a, std::string_view b) {
  a = CallerForm(a);
  b = CallerForm(b);
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

inline std::string SwapAsciiCase(std::string_view text) {
  std::string swapped(text);
  for (char& c : swapped) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + 32);
    else if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 32);
  }
  return swapped;
}

/// Whether a key of these names can be written as one line at all.
inline bool Writable(std::string_view section, std::string_view key) {
  return !HoldsLineBreak(CallerForm(section)) && !HoldsLineBreak(CallerForm(key));
}

/// Whether a write of this key and value is taken: its names fit on one
/// line, and its key line would not read as a section line (a key that
/// starts with "[", with a "]" in the key or in the value as written, which
/// ends at its first line break or NUL).
inline bool WriteAccepted(std::string_view section, std::string_view key, std::string_view value) {
  if (!Writable(section, key)) return false;
  std::string_view k = CallerForm(key);
  std::string_view written = value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));
  return k.empty() || k.front() != '[' ||
         (k.find(']') == std::string_view::npos && written.find(']') == std::string_view::npos);
}

/// Whether a key written under these names is found again under them: the
/// key line's name must not end early at an "=" of the key; the line must
/// not start with "[", where a "]" of the value would make it a section
/// line; and it must not start with the bytes of a UTF-8 byte-order mark,
/// which a reader skips when the line is the first of the text.
inline bool NamesRoundTrip(std::string_view section, std::string_view key) {
  std::string_view k = CallerForm(key);
  return Writable(section, key) && k.find('=') == std::string_view::npos &&
         (k.empty() || k.front() != '[') && k.substr(0, 3) != "\xEF\xBB\xBF";
}

/// What a read gives after `value` was written, where the format holds the
/// value: nothing for a value with a line break or NUL, with a blank at
/// either end, or wrapped in one pair of quotes; a longer value than
/// kMaxIniValueLength reads as its beginning.
inline std::optional<std::string> ReadBackOf(std::string_view value) {
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    return std::nullopt;
  }
  if (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()))) return std::nullopt;
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return std::nullopt;
  }
  return std::string(value.substr(0, kMaxIniValueLength));
}

/// Names to read before and after a write: the sections and keys the text's
/// lines name (as a plain reader of INI text sees them), the empty section,
/// and the written section and key themselves, so that the same key in
/// another section and other keys of the same section are both covered; at
/// most `max_sections` sections and `max_keys` keys.
struct Probes {
  std::vector<std::string> sections;
  std::vector<std::string> keys;
};

inline Probes ProbesOf(std::string_view text, std::string_view section, std::string_view key,
                       std::size_t max_sections, std::size_t max_keys) {
  Probes probes;
  probes.sections = {"", std::string(section)};
  probes.keys = {std::string(key)};
  auto add = [](std::vector<std::string>& names, std::string_view name, std::size_t limit) {
    if (names.size() < limit && std::find(names.begin(), names.end(), name) == names.end()) {
      names.emplace_back(name);
    }
  };
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = CallerForm(text.substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    std::size_t close = line.rfind(']');
    if (line.front() == '[' && close != std::string_view::npos && close > 0) {
      add(probes.sections, CallerForm(line.substr(1, close - 1)), max_sections);
    } else {
      add(probes.keys, CallerForm(line.substr(0, line.find('='))), max_keys);
    }
  }
  return probes;
}

}  // namespace ini_properties
