#include "settings/ini_text.h"

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The characters kernel32's profile functions skip as blanks.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1a';
}

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A name or value ends at its first NUL, as the C strings of the Windows
// functions do.
std::string_view CutAtNul(std::string_view s) { return s.substr(0, s.find('\0')); }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// A name as the caller passes it: a C string with its blanks skipped.
std::string_view CallerName(std::string_view name) { return TrimBlanks(CutAtNul(name)); }

// Where the INI text proper starts: after a UTF-8 byte-order mark.
std::size_t ContentStart(std::string_view text) {
  return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

// One physical line: its content [begin, end) and its line ending
// [end, next), which is empty only for a last line without one.
struct Line {
  std::size_t begin = 0, end = 0, next = 0;
};

class LineReader {
 public:
  LineReader(std::string_view text, std::size_t start) : text_(text), pos_(start) {}

  bool Next(Line& line) {
    if (pos_ >= text_.size()) return false;
    line.begin = pos_;
    line.end = text_.find_first_of("\r\n", pos_);
    if (line.end == kNone) {
      line.end = line.next = text_.size();
    } else if (text_[line.end] == '\r' && line.end + 1 < text_.size() &&
               text_[line.end + 1] == '\n') {
      line.next = line.end + 2;
    } else {
      line.next = line.end + 1;
    }
    pos_ = line.next;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_;
};

enum class LineKind { kBlank, kSection, kKey };

struct ParsedLine {
  Line line;
  LineKind kind = LineKind::kBlank;
  std::size_t first = 0, last = 0;  // the content without surrounding blanks
  std::string_view name;            // section name or key name
  std::size_t equals = kNone;       // a key line's first "=", if any
  std::size_t value_begin = 0;      // its value is [value_begin, last)

  bool IsComment(std::string_view text) const {
    return kind == LineKind::kKey && (text[first] == ';' || text[first] == '#');
  }
};

ParsedLine ParseLine(std::string_view text, const Line& line) {
  ParsedLine parsed;
  parsed.line = line;
  std::size_t first = line.begin, last = line.end;
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  parsed.first = first;
  parsed.last = last;
  if (first == last) return parsed;

  std::string_view content = text.substr(first, last - first);
  if (content.front() == '[') {
    std::size_t close = content.rfind(']');
    if (close != kNone && close > 0) {
      parsed.kind = LineKind::kSection;
      parsed.name = CutAtNul(TrimBlanks(content.substr(1, close - 1)));
      return parsed;
    }
    // "[" without "]": an ordinary key line, as for kernel32.
  }
  parsed.kind = LineKind::kKey;
  std::size_t equals = content.find('=');
  if (equals == kNone) {
    parsed.name = CutAtNul(content);
    return parsed;
  }
  parsed.equals = first + equals;
  std::string_view name = content.substr(0, equals);
  while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
  parsed.name = CutAtNul(name);
  std::size_t value_begin = parsed.equals + 1;
  while (value_begin < last && IsBlank(text[value_begin])) ++value_begin;
  parsed.value_begin = value_begin;
  return parsed;
}

// What a read or a write needs to know about the text.
struct Location {
  bool section_found = false;
  // Where a new key line of the section goes, and whether a line break must
  // come first (the line before it is the text's last and has no ending).
  std::size_t insert_at = 0;
  bool break_first = false;
  // The key line that decides the key, if the section has one.
  std::optional<ParsedLine> key_line;
  // Only when the section is missing (the whole text was scanned): whether
  // the text's last line is blank or there is no line at all.
  bool ends_blank = true;
};

Location Locate(std::string_view text, std::string_view section, std::string_view key) {
  Location location;
  std::size_t start = ContentStart(text);
  // The key lines before the first section line form the section with the
  // empty name.
  bool in_section = section.empty();
  if (in_section) {
    location.section_found = true;
    location.insert_at = start;
  }
  LineReader reader(text, start);
  Line line;
  while (reader.Next(line)) {
    ParsedLine parsed = ParseLine(text, line);
    location.ends_blank = parsed.kind == LineKind::kBlank;
    if (parsed.kind == LineKind::kSection) {
      if (in_section) break;  // only the first section of the name counts
      if (!parsed.name.empty() && SameName(parsed.name, section)) {
        in_section = true;
        location.section_found = true;
        location.insert_at = line.next;
        location.break_first = line.next == line.end;
      }
      continue;
    }
    if (!in_section || parsed.kind == LineKind::kBlank) continue;
    if (!parsed.IsComment(text)) {
      location.insert_at = line.next;
      location.break_first = line.next == line.end;
    }
    if (SameName(parsed.name, key)) {
      location.key_line = parsed;
      break;
    }
  }
  return location;
}

// A stored value as the read returns it: without one pair of matching
// quotes, at most kMaxIniValueLength characters. Like kernel32, the closing
// quote is dropped as the last character copied whenever the value after the
// opening quote fits the 2048-character buffer with its terminator or
// exactly fills it.
std::string ReadValue(std::string_view raw) {
  bool quoted =
      raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front();
  if (quoted) raw.remove_prefix(1);
  std::string value(raw.substr(0, kMaxIniValueLength));
  if (quoted && raw.size() <= kMaxIniValueLength + 1) value.pop_back();
  return value;
}

std::string_view LineEndingOf(std::string_view text) {
  std::size_t first_break = text.find_first_of("\r\n", ContentStart(text));
  if (first_break != kNone && text.substr(first_break, 2) == "\r\n") return "\r\n";
  return "\n";
}

}  // namespace

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
  Location location = Locate(text, CallerName(section), CallerName(key));
  if (!location.key_line || location.key_line->equals == kNone) return std::nullopt;
  const ParsedLine& line = *location.key_line;
  return ReadValue(CutAtNul(text.substr(line.value_begin, line.last - line.value_begin)));
}

std::optional<std::string> WithIniValue(std::string_view text, std::string_view section,
                                        std::string_view key, std::string_view value) {
  section = CallerName(section);
  key = CallerName(key);
  if (section.find_first_of("\r\n") != kNone || key.find_first_of("\r\n") != kNone) {
    return std::nullopt;
  }
  value = value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));
  while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
  // A key line that starts with "[" and holds a "]" reads as a section line:
  // the key could not be read back, and the lines after it would move into
  // that section.
  if (!key.empty() && key.front() == '[' && (key.find(']') != kNone || value.find(']') != kNone)) {
    return std::nullopt;
  }

  std::string_view eol = LineEndingOf(text);
  Location location = Locate(text, section, key);
  std::string result;
  result.reserve(text.size() + section.size() + key.size() + value.size() + 8);

  if (location.key_line) {
    // Keep the line up to its value (or its name, on a line without "="),
    // put the new value there and keep the line ending.
    const ParsedLine& line = *location.key_line;
    if (line.equals != kNone) {
      std::size_t keep = value.empty() ? line.equals + 1 : line.value_begin;
      result.append(text.substr(0, keep));
    } else {
      result.append(text.substr(0, line.last));
      result.push_back('=');
    }
    result.append(value);
    result.append(text.substr(line.line.end));
    return result;
  }

  std::string new_line;
  new_line.append(key).append("=").append(value).append(eol);
  if (location.section_found) {
    result.append(text.substr(0, location.insert_at));
    if (location.break_first) result.append(eol);
    result.append(new_line);
    result.append(text.substr(location.insert_at));
    return result;
  }

  result.append(text);
  if (text.size() > ContentStart(text)) {
    if (!IsLineBreak(text.back())) result.append(eol);
    if (!location.ends_blank) result.append(eol);
  }
  result.append("[").append(section).append("]").append(eol);
  result.append(new_line);
  return result;
}
