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
// Where `c` first lies in [from, stop) of `text`, or stop. Many searches
// end within a few bytes (a line of a short section line), where a call of
// memchr costs more than a look at each byte.
std::size_t FindByte(std::string_view text, std::size_t from, std::size_t stop, char c) {
  const std::size_t near = std::min(stop, from + 16);
  for (; from < near; ++from) {
    if (text[from] == c) return from;
  }
  if (from >= stop) return stop;
  const void* hit = std::memchr(text.data() + from, c, stop - from);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : stop;
}

std::string_view CutAtNul(std::string_view s) {
  return s.substr(0, FindByte(s, 0, s.size(), '\0'));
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
  std::size_t Search(char c) const { return FindByte(text_, pos_, stop_, c); }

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

// The named section lines that start in [start, stop) of a text, found
// from "[" to "[" with memchr: a section line's first character that is no
// blank is its "[", so the lines between are never looked at. `stop` is the
// text's end or the start of a line; line breaks are searched as by
// LineReader.
class SectionLineFinder {
 public:
  SectionLineFinder(std::string_view text, std::size_t start, std::size_t stop)
      : text_(text), at_(start), stop_(std::min(stop, text.size())) {}

  /// The next one: where its line starts, where the line after it starts,
  /// and its name.
  bool Next(std::size_t& begin, std::size_t& next, std::string_view& name) {
    const char* data = text_.data();
    while (at_ < stop_) {
      std::size_t open = Search('[', at_);
      if (open == stop_) break;
      // Back over the blanks before it, to the start of its line if it is
      // the line's first character that is no blank (at_ starts a line).
      begin = open;
      while (begin > at_ && IsBlank(data[begin - 1]) && !IsLineBreak(data[begin - 1])) --begin;
      bool first_of_line = begin == at_ || IsLineBreak(data[begin - 1]);
      if (!cr_known_ || next_cr_ < open) next_cr_ = Search('\r', open);
      if (!lf_known_ || next_lf_ < open) next_lf_ = Search('\n', open);
      cr_known_ = lf_known_ = true;
      std::size_t end = std::min(next_cr_, next_lf_);
      if (end == stop_) {
        next = stop_;
      } else if (data[end] == '\r' && end + 1 < text_.size() && data[end + 1] == '\n') {
        next = end + 2;
      } else {
        next = end + 1;
      }
      at_ = next;
      if (!first_of_line) continue;
      // Blanks after the "]" are no matter: the last "]" closes.
      std::size_t close = SectionClose(text_, open, end);
      if (close == kNone) continue;
      name = SectionName(text_, open, close);
      if (!name.empty()) return true;
    }
    return false;
  }

 private:
  std::size_t Search(char c, std::size_t from) const { return FindByte(text_, from, stop_, c); }

  std::string_view text_;
  std::size_t at_, stop_;
  std::size_t next_cr_ = 0, next_lf_ = 0;
  bool cr_known_ = false, lf_known_ = false;
};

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

// A hash of a name that names equal but for ASCII case share: every byte
// is taken with its 0x20 bit set (which also makes a few other names share
// one; the filter only lets more blocks be read then). Eight bytes a step.
std::uint64_t NameHash(std::string_view name) {
  std::uint64_t hash = name.size() * 0x9e3779b97f4a7c15u;
  for (std::size_t at = 0; at < name.size(); at += 8) {
    std::uint64_t word = 0;
    if (name.size() - at >= 8) {
      std::memcpy(&word, name.data() + at, 8);
    } else {
      for (std::size_t i = at; i < name.size(); ++i) {
        word = word << 8 | static_cast<unsigned char>(name[i]);
      }
    }
    hash = (hash ^ (word | 0x2020202020202020u)) * 0xbf58476d1ce4e5b9u;
    hash ^= hash >> 31;
  }
  hash *= 0x94d049bb133111ebu;
  return hash ^ (hash >> 29);
}

// The three bits of a block's filter that stand for a name's hash.
std::size_t FilterBit(std::uint64_t hash, int which) { return (hash >> (10 * which)) & 1023; }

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

IniIndex::IniIndex(std::string_view text, std::size_t sections_per_block)
    : sections_per_block_(std::max<std::size_t>(sections_per_block, 1)),
      content_start_(ContentStart(text)) {
  SectionLineFinder finder(text, content_start_, text.size());
  std::size_t begin, next;
  std::string_view name;
  while (finder.Next(begin, next, name)) Add(begin, next, NameHash(name));
  first_break_ = FirstLineBreak(text, content_start_);
}

void IniIndex::Add(std::size_t line_begin, std::size_t line_next, std::uint64_t name_hash) {
  auto add_to = [name_hash](Block& block) {
    ++block.count;
    for (int which = 0; which < 3; ++which) {
      std::size_t bit = FilterBit(name_hash, which);
      block.filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
  };
  // The pass over the text adds each line after the last block: it takes
  // the line if it has room (the lines in between are key lines).
  if (!blocks_.empty()) {
    Block& last = blocks_.back();
    if (line_begin >= last.end && last.count < sections_per_block_ &&
        line_begin - last.begin <= kBlockSpan) {
      last.end = line_next;
      add_to(last);
      return;
    }
  }
  // The block after the line, and the one that holds it or comes before it.
  auto after = !blocks_.empty() && blocks_.back().begin <= line_begin
                   ? blocks_.end()
                   : std::upper_bound(blocks_.begin(), blocks_.end(), line_begin,
                                      [](std::size_t offset, const Block& block) {
                                        return offset < block.begin;
                                      });
  Block* block = after == blocks_.begin() ? nullptr : &*(after - 1);
  if (block && line_begin >= block->end) {
    // After the block: it takes the line if it has room; the lines in
    // between are key lines.
    if (block->count < sections_per_block_ && line_begin - block->begin <= kBlockSpan) {
      block->end = line_next;
    } else {
      block = nullptr;
    }
  }
  if (!block) {
    Block added;
    added.begin = line_begin;
    added.end = line_next;
    std::fill(std::begin(added.filter), std::end(added.filter), 0);
    block = &*blocks_.insert(after, added);
  }
  add_to(*block);
}

std::optional<std::size_t> IniIndex::SectionBody(std::string_view text,
                                                 std::string_view name) const {
  std::uint64_t hash = NameHash(name);
  std::size_t bits[3];
  for (int which = 0; which < 3; ++which) bits[which] = FilterBit(hash, which);
  for (const Block& block : blocks_) {
    bool may_hold = true;
    for (std::size_t bit : bits) {
      may_hold = may_hold && (block.filter[bit / 64] >> (bit % 64) & 1) != 0;
    }
    if (!may_hold) continue;
    SectionLineFinder finder(text, block.begin, block.end);
    std::size_t begin, next;
    std::string_view section_name;
    while (finder.Next(begin, next, section_name)) {
      if (AsciiEqualIgnoringCase(section_name, name)) return next;
    }
  }
  return std::nullopt;
}

IniIndex::Location IniIndex::Locate(std::string_view text, std::string_view section,
                                    std::string_view key) const {
  Location location;
  // The key lines before the first section line form the section with the
  // empty name.
  std::size_t body = content_start_;
  if (!section.empty()) {
    std::optional<std::size_t> found = SectionBody(text, section);
    if (!found) return location;
    body = *found;
  }
  location.section_found = true;
  location.insert_at = body;
  // A section line that is the text's last line and has no line ending.
  location.break_first = !section.empty() && body == text.size() && body > content_start_ &&
                         !IsLineBreak(text[body - 1]);
  // The section's lines, up to the next section line.
  LineReader reader(text, body);
  Line line;
  while (reader.Next(line)) {
    ParsedLine parsed = ParseLine(text, line);
    if (parsed.kind == LineKind::kBlank) continue;
    if (parsed.kind == LineKind::kSection) break;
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
  for (Block& block : blocks_) {
    if (block.begin >= edit.end) {
      shift(block.begin);
      shift(block.end);
    } else if (block.end >= edit.end) {
      // The edit lies in the block, or puts lines right after it.
      shift(block.end);
    }
  }
  // The lines put in may be section lines: a new section. (The changed key
  // line never reads as one: EditFor refuses such an edit.)
  SectionLineFinder finder(changed, edit.line_begin, edit.begin + edit.insert.size());
  std::size_t begin, next;
  std::string_view name;
  while (finder.Next(begin, next, name)) Add(begin, next, NameHash(name));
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
