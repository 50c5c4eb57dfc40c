#pragma once
// A settings file's text as read from its descriptor and as written back:
// an 8-bit file byte for byte, a UTF-16 one (with its byte-order mark)
// decoded to UTF-8 and encoded again in its own byte order. Every byte read
// and written is counted in the traffic of `disk`.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "settings/disk_steps_posix.h"
#include "settings/ini_text.h"
#include "settings/text_encoding.h"

/// A file's text as read: UTF-16 decoded to UTF-8 (WTF-8 for lone surrogates).
struct FileText {
  FileEncoding encoding = FileEncoding::kBytes;
  std::optional<char> odd_byte;  // a UTF-16 file's last byte that makes no code unit
  std::string text;
  IniIndex index{std::string_view()};
};

/// Reads the whole file open as `fd`, whose size was `size` (it may have
/// grown since), from its start. False when a read fails.
bool ReadFileText(Disk& disk, int fd, off_t size, FileText& content);

/// The text that `bytes`, a file's whole content, holds (as ReadFileText
/// would read it).
void TextOfBytes(std::string bytes, FileText& content);

/// Appends the file's bytes from `at` to its end.
bool AppendFrom(Disk& disk, int fd, off_t at, std::string& bytes);

/// Writes all of `bytes` at `at`.
bool WriteAt(Disk& disk, int fd, std::string_view bytes, off_t at);

/// Writes the text as changed by `edit` to `fd` from `base` on, in the
/// text's encoding, and gives the number of bytes written.
std::optional<off_t> WriteText(Disk& disk, int fd, const FileText& content, const IniEdit& edit,
                               off_t base = 0);

/// The edit that sets `key` in `section` to `value` (what a UTF-16 file can
/// hold: valid UTF-8 only); nothing when no such edit can be made.
std::optional<IniEdit> EditOf(const FileText& content, std::string_view section,
                              std::string_view key, std::string_view value);

/// Applies a written edit to the text; the file has it already.
void Follow(FileText& content, const IniEdit& edit);
