#pragma once
// The folder of the settings file and the files beside it: every one of
// them is opened relative to the folder's descriptor, so that a path of any
// length works, and none that another user may have put there is trusted.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "settings/unique_fd_posix.h"

/// A file's folder, open, and the file's name in it.
struct FolderAndName {
  UniqueFd folder;
  std::string name;
};

/// Opens the folder `path` names, relative to `base` (AT_FDCWD: the current
/// folder) unless it is absolute, in pieces where it is longer than the
/// kernel takes at once. Opened for reading where allowed (to lock, list and
/// flush it), else only as a place (O_PATH) to create, rename and remove
/// files in. Invalid, with errno set, when it cannot be opened.
UniqueFd OpenFolder(int base, std::string_view path);

/// The folder of `path` opened (OpenFolder) and the last name of `path`.
/// Nothing, with errno set, when the folder cannot be opened or the path
/// ends in no name ("", "dir/").
std::optional<FolderAndName> OpenFolderOf(int base, std::string_view path);

/// Whether the descriptor can be read, listed and flushed (not O_PATH).
bool CanRead(int fd);

/// The hidden name of one of `name`'s companion files: "." + `name` (its
/// first 200 bytes, so that the whole stays a valid name) + `suffix`.
std::string CompanionName(std::string_view name, std::string_view suffix);

/// Whether a file with the status `file` in the folder with the status
/// `folder` may be used: in a folder that others than its owner may write
/// (sticky or not), only a file of the running user's own or of the folder's
/// owner is, as the kernel's fs.protected_regular and fs.protected_symlinks
/// rules have it, whatever those settings. Elsewhere every file is.
bool MayTrust(const struct stat& folder, const struct stat& file);
