#include "settings/ini_text.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/ascii_case.h"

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

// The lines of a stretch of text, found with memchr: the next CR and the
// next LF are each searched once and remembered until the reader passes
// them, so every byte is looked at once per character searched for.
class LineReader {
 public:
  /// The lines that start in [start, stop); `stop` is the text's end or the
  /// start of a line.
  LineReader(std::string_view text, std::size_t start, std::size_t stop = kNone)
      : text_(text), pos_(start), stop_(std::min(stop, text.size())) {}

  bool Next(Line& line) {
    if (pos_ >= stop_) return false;
    if (!cr_known_ || next_cr_ < pos_) next_cr_ = Search('\r');
    if (!lf_known_ || next_lf_ < pos_) next_lf_ = Search('\n');
    cr_known_ = lf_known_ = true;
    line.begin = pos_;
    line.end = std::min(next_cr_, next_lf_);
    if (line.end == stop_) {
      line.next = stop_;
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
  // The next `c` in [pos_, stop_), or stop_: a line that starts before stop_
  // ends before it, unless it is the text's last line without an ending.
  std::size_t Search(char c) const {
    const void* hit = std::memchr(text_.data() + pos_, c, stop_ - pos_);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data()) : stop_;
  }

  std::string_view text_;
  std::size_t pos_, stop_;
  std::size_t next_cr_ = 0, next_lf_ = 0;
  bool cr_known_ = false, lf_known_ = false;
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

// The content of a line without its surrounding blanks, [first, last).
void TrimLine(std::string_view text, const Line& line, std::size_t& first, std::size_t& last) {
  first = line.begin;
  last = line.end;
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
}

// Where the "]" that closes a section line lies: the content's last "]",
// which must not be its first character (the "["). kNone for no section line.
std::size_t SectionClose(std::string_view text, std::size_t first, std::size_t last) {
  if (first == last || text[first] != '[') return kNone;
  for (std::size_t i = last; i > first + 1; --i) {
    if (text[i - 1] == ']') return i - 1;
  }
  return kNone;
}

std::string_view SectionName(std::string_view text, std::size_t first, std::size_t close) {
  return CutAtNul(TrimBlanks(text.substr(first + 1, close - first - 1)));
}

ParsedLine ParseLine(std::string_view text, const Line& line) {
  ParsedLine parsed;
  parsed.line = line;
  TrimLine(text, line, parsed.first, parsed.last);
  std::size_t first = parsed.first, last = parsed.last;
  if (first == last) return parsed;

  std::size_t close = SectionClose(text, first, last);
  if (close != kNone) {
    parsed.kind = LineKind::kSection;
    parsed.name = SectionName(text, first, close);
    return parsed;
  }
  // Every other line, "[" without "]" included, is a key line, as for kernel32.
  parsed.kind = LineKind::kKey;
  std::string_view content = text.substr(first, last - first);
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

// Whether the text's last line is blank, or there is no line at all.
bool LastLineIsBlank(std::string_view text, std::size_t start) {
  std::size_t end = text.size();
  if (end <= start) return true;
  if (text[end - 1] == '\n') {
    --end;
    if (end > start && text[end - 1] == '\r') --end;
  } else if (text[end - 1] == '\r') {
    --end;
  }
  for (std::size_t i = end; i > start && !IsLineBreak(text[i - 1]); --i) {
    if (!IsBlank(text[i - 1])) return false;
  }
  return true;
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

std::size_t FirstLineBreak(std::string_view text, std::size_t start) {
  std::size_t lf = text.find('\n', start);
  std::size_t cr = text.substr(0, lf == kNone ? text.size() : lf).find('\r', start);
  return cr != kNone ? cr : lf;
}

}  // namespace

// What a read or a write needs to know about the text.
struct IniIndex::Location {
  bool section_found = false;
  // Where a new key line of the section goes, and whether a line break must
  // come first (the line before it is the text's last and has no ending).
  std::size_t insert_at = 0;
  bool break_first = false;
  // The key line that decides the key, if the section has one.
  std::optional<ParsedLine> key_line;
};

std::size_t IniIndex::DefaultMaxSections(std::size_t text_size) {
  static_assert(sizeof(SectionLine) * 8 <= kTextBytesPerSection);
  return std::max(kMinMaxSections, text_size / kTextBytesPerSection);
}

IniIndex::IniIndex(std::string_view text, std::size_t max_sections)
    : max_sections_(max_sections), content_start_(ContentStart(text)) {
  IndexFrom(text, content_start_, text.size(), /*capped=*/true);
  first_break_ = FirstLineBreak(text, content_start_);
}

void IniIndex::IndexFrom(std::string_view text, std::size_t from, std::size_t to, bool capped) {
  LineReader reader(text, from, to);
  Line line;
  while (reader.Next(line)) {
    std::size_t first, last;
    TrimLine(text, line, first, last);
    std::size_t close = SectionClose(text, first, last);
    if (close == kNone) continue;
    if (capped && sections_.size() >= max_sections_) {
      complete_ = false;
      indexed_until_ = line.begin;
      return;
    }
    std::string_view name = SectionName(text, first, close);
    SectionLine section;
    section.begin = line.begin;
    section.name_begin = name.empty() ? first : static_cast<std::size_t>(name.data() - text.data());
    section.name_size = name.size();
    section.body_begin = line.next;
    auto after = std::upper_bound(
        sections_.begin(), sections_.end(), section.begin,
        [](std::size_t offset, const SectionLine& other) { return offset < other.begin; });
    sections_.insert(after, section);
  }
}

std::optional<IniIndex::Range> IniIndex::SectionRange(std::string_view text,
                                                      std::string_view name) const {
  const std::size_t unindexed = complete_ ? text.size() : indexed_until_;
  if (name.empty()) {
    // The key lines before the first section line form the section with the
    // empty name.
    return Range{content_start_, sections_.empty() ? unindexed : sections_.front().begin};
  }
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const SectionLine& section = sections_[i];
    if (AsciiEqualIgnoringCase(text.substr(section.name_begin, section.name_size), name)) {
      return Range{section.body_begin,
                   i + 1 < sections_.size() ? sections_[i + 1].begin : unindexed};
    }
  }
  if (complete_) return std::nullopt;
  // Beyond the index: the first section line of the name, up to the next one.
  LineReader reader(text, indexed_until_);
  Line line;
  std::optional<Range> found;
  while (reader.Next(line)) {
    std::size_t first, last;
    TrimLine(text, line, first, last);
    std::size_t close = SectionClose(text, first, last);
    if (close == kNone) continue;
    if (found) {
      found->end = line.begin;
      return found;
    }
    std::string_view section_name = SectionName(text, first, close);
    if (!section_name.empty() && AsciiEqualIgnoringCase(section_name, name))
      found = Range{line.next, text.size()};
  }
  return found;
}

IniIndex::Location IniIndex::Locate(std::string_view text, std::string_view section,
                                    std::string_view key) const {
  Location location;
  std::optional<Range> range = SectionRange(text, section);
  if (!range) return location;
  location.section_found = true;
  location.insert_at = range->begin;
  // A section line that is the text's last line and has no line ending.
  location.break_first = !section.empty() && range->begin == text.size() &&
                         range->begin > content_start_ && !IsLineBreak(text[range->begin - 1]);
  LineReader reader(text, range->begin, range->end);
  Line line;
  while (reader.Next(line)) {
    ParsedLine parsed = ParseLine(text, line);
    if (parsed.kind == LineKind::kBlank) continue;
    if (!parsed.IsComment(text)) {
      location.insert_at = line.next;
      location.break_first = line.next == line.end;
    }
    if (AsciiEqualIgnoringCase(parsed.name, key)) {
      location.key_line = parsed;
      break;
    }
  }
  return location;
}

std::string_view IniIndex::LineEnding(std::string_view text) const {
  if (first_break_ != kNone && text.substr(first_break_, 2) == "\r\n") return "\r\n";
  return "\n";
}

std::optional<std::string> IniIndex::Find(std::string_view text, std::string_view section,
                                          std::string_view key) const {
  Location location = Locate(text, CallerName(section), CallerName(key));
  if (!location.key_line || location.key_line->equals == kNone) return std::nullopt;
  const ParsedLine& line = *location.key_line;
  return ReadValue(CutAtNul(text.substr(line.value_begin, line.last - line.value_begin)));
}

std::optional<IniEdit> IniIndex::EditFor(std::string_view text, std::string_view section,
                                         std::string_view key, std::string_view value) const {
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

  std::string_view eol = LineEnding(text);
  Location location = Locate(text, section, key);
  IniEdit edit;

  if (location.key_line) {
    // Keep the line up to its value (or its name, on a line without "="),
    // put the new value there and keep the line ending.
    const ParsedLine& line = *location.key_line;
    edit.line_begin = line.line.begin;
    edit.end = line.line.end;
    if (line.equals != kNone) {
      edit.begin = value.empty() ? line.equals + 1 : line.value_begin;
    } else {
      edit.begin = line.last;
      edit.insert = "=";
    }
    edit.insert.append(value);
    return edit;
  }

  std::string new_line;
  new_line.append(key).append("=").append(value).append(eol);
  if (location.section_found) {
    edit.begin = edit.end = edit.line_begin = location.insert_at;
    if (location.break_first) edit.insert.append(eol);
    edit.insert.append(new_line);
    return edit;
  }

  edit.begin = edit.end = edit.line_begin = text.size();
  if (text.size() > content_start_) {
    if (!IsLineBreak(text.back())) edit.insert.append(eol);
    if (!LastLineIsBlank(text, content_start_)) edit.insert.append(eol);
  }
  edit.insert.append("[").append(section).append("]").append(eol);
  edit.insert.append(new_line);
  return edit;
}

void IniIndex::Follow(std::string_view changed, const IniEdit& edit) {
  const std::size_t removed = edit.end - edit.begin;
  auto shift = [&](std::size_t& offset) { offset = offset - removed + edit.insert.size(); };
  for (SectionLine& section : sections_) {
    if (section.begin >= edit.end) {
      shift(section.begin);
      shift(section.name_begin);
      shift(section.body_begin);
    } else if (section.body_begin == edit.begin && !IsLineBreak(changed[edit.begin - 1])) {
      // The section line was the text's last and had no line ending; the
      // edit put one after it, and the section's body now starts behind it.
      std::size_t& body = section.body_begin;
      if (changed.substr(body, 2) == "\r\n") {
        body += 2;
      } else if (body < changed.size() && IsLineBreak(changed[body])) {
        body += 1;
      }
    }
  }
  if (!complete_ && indexed_until_ >= edit.end) shift(indexed_until_);
  // The changed line and the lines put in may be section lines: a new
  // section, or a key line that now reads as one.
  std::size_t changed_end = edit.begin + edit.insert.size();
  if (!complete_) changed_end = std::min(changed_end, indexed_until_);
  if (edit.line_begin < changed_end) {
    IndexFrom(changed, edit.line_begin, changed_end, /*capped=*/false);
  }
  if (first_break_ == kNone || first_break_ >= edit.begin) {
    first_break_ = FirstLineBreak(changed, content_start_);
  }
}

void ApplyIniEdit(std::string& text, const IniEdit& edit) {
  text.replace(edit.begin, edit.end - edit.begin, edit.insert);
}

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
  return IniIndex(text).Find(text, section, key);
}

std::optional<std::string> WithIniValue(std::string_view text, std::string_view section,
                                        std::string_view key, std::string_view value) {
  std::optional<IniEdit> edit = IniIndex(text).EditFor(text, section, key, value);
  if (!edit) return std::nullopt;
  std::string result;
  result.reserve(edit->SizeAfter(text.size()));
  result.append(text.substr(0, edit->begin)).append(edit->insert).append(text.substr(edit->end));
  return result;
}
