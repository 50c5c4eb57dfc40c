#pragma once
// The settings file on Linux: reading its text, and changing it as one
// locked, atomic read-modify-write.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

/// The file's bytes, read without a lock (writers replace the file whole, so
/// a read sees the text before or after a write, never a part). Never fails:
/// a file that is missing, is no regular file (a folder, a pipe) or cannot be
/// read gives the empty text.
std::string ReadIniFileText(const std::string& path);

/// The new text of the file, made from its current text (empty when the file
/// does not exist yet); nothing to leave the file alone and fail.
using IniTextEdit = std::function<std::optional<std::string>(std::string_view current)>;

/// Changes the file to edit(current text) and returns true once the new text
/// is on disk; on false the file is exactly as it was.
///  - The path is followed through symbolic links; the link stays and the
///    file it names is written.
///  - The file is opened for writing and an advisory lock (flock) is held on
///    it from the read to the replacement, so that writers of other
///    processes wait for each other and none loses another's change; a
///    writer that finds the file replaced once it has the lock starts again.
///    A file that does not exist yet is created under a lock on its folder.
///    On a file system without flock the write goes on unlocked.
///  - The new text goes to a temporary file beside the file, which is
///    flushed to disk, given the file's permission bits (and owner, where
///    allowed) and renamed over it; then the folder is flushed.
///  - It fails, leaving no temporary file, when the file or its folder
///    cannot be written: a read-only file, a folder that forbids creating
///    files, a missing folder, a path that names a folder.
/// When the edit gives the current text unchanged, nothing is written and
/// the result is true (the file was still opened for writing).
bool UpdateIniFile(const std::string& path, const IniTextEdit& edit);

/// Sets one key of the INI file (WithIniValue under UpdateIniFile).
bool WriteIniFileValue(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view value);
