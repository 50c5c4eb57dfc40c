#pragma once
// The settings file's INI text engine: finds a value in INI text and makes
// the edit that sets one key. Pure text work on 8-bit text, no files, the
// same on every platform. The text is parsed in one linear pass (lines are
// found with memchr, never per byte), which indexes its sections; a read or
// an edit then looks only at the lines of its section.
//
// Reading follows the Windows profile functions as kernel32 (under wine)
// shows them, case by case in the conformance table
// (settings/testing/profile_conformance_cases.h, which also names where we
// depart from them):
//  - lines end at CR, LF or CRLF, in any mix; blank lines are skipped; a
//    UTF-8 byte-order mark at the start is skipped;
//  - blanks (space, tab, LF, VT, FF, CR and ^Z) around a line, around a
//    section name inside its brackets, around a key name and around a value
//    are ignored;
//  - a line whose first character is "[" and that holds a "]" opens a
//    section, named by what lies between the "[" and the last "]";
//  - every other non-blank line is a key line: the key name is what comes
//    before the first "=", the value what comes after it. A line without "="
//    is a key without a value, which reads as missing; comment lines (";")
//    are key lines too, so they never match an ordinary key name;
//  - names are compared without regard to ASCII case; a name or value ends
//    at its first NUL byte;
//  - only the first section of a name is searched, and in it the first key
//    line of the name decides; key lines before the first section form the
//    section with the empty name, and a section written "[]" matches no name;
//  - a value in one pair of matching quotes (' or ") is read without them;
//    a value is read as at most kMaxIniValueLength characters (kernel32's
//    2048-character buffer; a quoted value of exactly 2047 or 2048
//    characters between its quotes loses one more, as kernel32's does).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The longest value a read returns.
inline constexpr std::size_t kMaxIniValueLength = 2047;

/// The value of `key` in the first section named `section`, read as above;
/// nothing when the section or the key is missing or the key has no "=".
/// `section` and `key` are matched with their surrounding blanks ignored.
std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

/// `text` with `key` of `section` set to `value`, every other byte kept:
///  - an existing key line (the one FindIniValue would read) keeps what
///    comes before its value and gets the new value, its line ending kept;
///  - a missing key is added to the first section of the name, after its
///    last line that is neither blank nor a comment (";" or "#"), or right
///    after the section line;
///  - a missing section is added at the end of the text, after a blank line,
///    with the key in it.
/// Added lines end with the text's line ending: CRLF when its first line
/// ends in CRLF, otherwise (also for an empty text) LF; a last line without
/// an ending gets one before anything is added after it.
/// The value is written from its first non-blank character up to its first
/// line break or NUL (a read could not see past those); section and key are
/// written without surrounding blanks. Nothing when a name holds a line
/// break, which could not be written as one line, or when the key line would
/// read as a section line (a key that starts with "[", with a "]" in the key
/// or the value): it could not be read back, and it would move the lines
/// after it into another section.
std::optional<std::string> WithIniValue(std::string_view text, std::string_view section,
                                        std::string_view key, std::string_view value);

/// One change of a text: the bytes [begin, end) are replaced by `insert`.
/// A writer can stream the changed text as text[0, begin) + insert +
/// text[end, ...) without making it whole in memory.
struct IniEdit {
  std::size_t begin = 0, end = 0;
  std::string insert;
  std::size_t line_begin = 0;  // where the line the edit starts in begins

  bool ChangesNothing(std::string_view text) const {
    return text.substr(begin, end - begin) == insert;
  }
  /// The length of the text once changed.
  std::size_t SizeAfter(std::size_t size_before) const {
    return size_before - (end - begin) + insert.size();
  }
};

/// Applies `edit` to `text` in place.
void ApplyIniEdit(std::string& text, const IniEdit& edit);

/// Where the sections of one INI text lie, found in one pass over it: reads
/// and edits then search only the section they name. The index holds no
/// copy of the text; each call is given the text it was made for (or, after
/// Follow, the text as changed).
///
/// For any text, whatever the number and size of its sections: a lookup
/// checks a small filter per block of section lines and reads only the
/// blocks whose filter lets the name through (with full blocks, about one
/// in two hundred of those that do not hold it, unless names were chosen
/// to share its filter bits), then the lines of the section it found; the
/// index takes about 2.4 bytes per section line (a block of 152 bytes holds
/// up to 64), less than two thirds of the text even where every line is a
/// section line.
///
/// The section lines are kept in blocks of consecutive lines, up to
/// `sections_per_block` of them within kBlockSpan bytes; a block knows where
/// it lies and holds a filter of its lines' names (ASCII case folded), so
/// that a lookup reads only the blocks that may hold the name, in order, and
/// takes the first section line of the name in them.
class IniIndex {
 public:
  static constexpr std::size_t kSectionsPerBlock = 64;
  static constexpr std::size_t kBlockSpan = 64 * 1024;

  explicit IniIndex(std::string_view text) : IniIndex(text, kSectionsPerBlock) {}
  IniIndex(std::string_view text, std::size_t sections_per_block);

  /// FindIniValue(text, section, key).
  std::optional<std::string> Find(std::string_view text, std::string_view section,
                                  std::string_view key) const;
  /// The edit that makes WithIniValue(text, section, key, value) of `text`
  /// (one that ChangesNothing when the value is already so); nothing when a
  /// name holds a line break.
  std::optional<IniEdit> EditFor(std::string_view text, std::string_view section,
                                 std::string_view key, std::string_view value) const;
  /// Brings the index up to date with `changed`, the indexed text after
  /// ApplyIniEdit with `edit` (one that EditFor gave).
  void Follow(std::string_view changed, const IniEdit& edit);

 private:
  // Consecutive section lines: those that start in [begin, end), where
  // begin is the first one's start and end the start of the line after the
  // last one. Every section line with a name lies in exactly one block;
  // between blocks lie key lines only (and section lines without a name,
  // which match nothing).
  struct Block {
    std::size_t begin = 0, end = 0;
    std::size_t count = 0;     // section lines added to the filter
    std::uint64_t filter[16];  // 1024 bits, three per name
  };
  struct Location;

  void Add(std::size_t line_begin, std::size_t line_next, std::uint64_t name_hash);
  std::optional<std::size_t> SectionBody(std::string_view text, std::string_view name) const;
  Location Locate(std::string_view text, std::string_view section, std::string_view key) const;
  std::string_view LineEnding(std::string_view text) const;

  std::size_t sections_per_block_;
  std::size_t content_start_ = 0;                     // after a UTF-8 byte-order mark
  std::vector<Block> blocks_;                         // in the order of the text
  std::size_t first_break_ = std::string_view::npos;  // the text's first line break
};
