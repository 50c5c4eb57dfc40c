#pragma once
// The settings file's INI text engine: finds a value in INI text and makes
// new INI text with one key set. Pure text work on 8-bit text, no files, the
// same on every platform.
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
#include <optional>
#include <string>
#include <string_view>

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
