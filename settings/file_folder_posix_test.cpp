/*
 * Checks companion names, the trust rule and the opening of folders, partly against the real file
 * system. The CompanionName and MayTrust tests run tables of cases, the latter on made-up stat
 * records. The folder tests compare inode numbers to prove which folder was opened, and use
 * CanRead to tell a readable descriptor from an O_PATH one.
 */
#include "settings/file_folder_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "settings/testing/temp_dir.h"
#include "settings/testing/unprivileged_posix.h"

namespace {

struct CompanionCase {
  const char* name;
  std::string file_name;
  std::string suffix;
  std::string companion;
};

TEST(CompanionName, IsHiddenBesideTheFileAndAlwaysAValidName) {
  // Uncut, this name with the dot and ".journal" would make 264 bytes, more than the 255 that
  // common Linux file systems take; cut, the companion has 209.
  const std::string longest(255, 'n');
  const std::vector<CompanionCase> cases = {
      {"a short name", "tolvane-loader.ini", ".journal", ".tolvane-loader.ini.journal"},
      {"a name of 200 bytes stays whole", std::string(200, 'n'), ".lock",
       "." + std::string(200, 'n') + ".lock"},
      {"a longer name is cut to its first 200 bytes", longest, ".journal",
       "." + std::string(200, 'n') + ".journal"},
  };
  TempDir dir;
  for (const CompanionCase& row : cases) {
    const std::string companion = CompanionName(row.file_name, row.suffix);
    EXPECT_EQ(companion, row.companion) << row.name;
    // The file system takes it as a name.
    UniqueFd made(
        ::open(dir.File(companion).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    EXPECT_TRUE(made.valid()) << row.name << ": " << std::strerror(errno);
  }
}

struct TrustCase {
  const char* name;
  mode_t folder_mode;
  int folder_owner;  // 0: the running user, 1: the folder's owner, 2: a third user
  int file_owner;    // the same
  bool trusted;
};

TEST(MayTrust, InAFolderOthersMayWriteOnlyTheUsersOwnAndTheFolderOwnersFilesAreUsed) {
  const uid_t me = ::geteuid();
  // MayTrust only compares ids, so the two other users need no account; they just have to differ.
  const uid_t users[] = {me, me + 1000, me + 2000};
  // Of the two write bits tested, 0775 sets only the group's and 0757 only the others', so each is
  // tried alone. The 01777 rows show that the sticky bit lifts no restriction.
  const std::vector<TrustCase> cases = {
      {"a private folder, another user's file", 0755, 1, 2, true},
      {"a folder its group may write, the user's file", 0775, 1, 0, true},
      {"a folder its group may write, the folder owner's file", 0775, 1, 1, true},
      {"a folder its group may write, a third user's file", 0775, 1, 2, false},
      {"a folder everyone may write, a third user's file", 0757, 1, 2, false},
      {"a sticky shared folder, the user's file", 01777, 1, 0, true},
      {"a sticky shared folder, the folder owner's file", 01777, 1, 1, true},
      {"a sticky shared folder, a third user's file", 01777, 1, 2, false},
      {"the user's own shared folder, another user's file", 0777, 0, 2, false},
  };
  for (const TrustCase& row : cases) {
    struct stat folder {};
    struct stat file {};
    folder.st_mode = S_IFDIR | row.folder_mode;
    folder.st_uid = users[row.folder_owner];
    file.st_mode = S_IFREG | 0644;
    file.st_uid = users[row.file_owner];
    EXPECT_EQ(MayTrust(folder, file), row.trusted) << row.name;
  }
}

// Gives 0 when the status cannot be had; the test asserts that the folder opened before it
// compares.
ino_t InodeOf(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 ? status.st_ino : 0;
}

ino_t InodeOf(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST(OpenFolderOf, GivesTheFoldersDescriptorAndTheLastName) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0755), 0);
  // Paths without a leading slash are resolved from this descriptor, not from the process's
  // current folder; "/file.ini" ignores it.
  UniqueFd base(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(base.valid());
  struct Case {
    const char* path;
    std::string folder;  // the folder it opens
    const char* name;
  };
  const std::vector<Case> cases = {
      {"sub/file.ini", dir.File("sub"), "file.ini"},
      {"file.ini", dir.path().string(), "file.ini"},
      {"/file.ini", "/", "file.ini"},
  };
  for (const Case& row : cases) {
    std::optional<FolderAndName> opened = OpenFolderOf(base.get(), row.path);
    ASSERT_TRUE(opened) << row.path;
    EXPECT_EQ(InodeOf(opened->folder.get()), InodeOf(row.folder)) << row.path;
    EXPECT_EQ(opened->name, row.name) << row.path;
    EXPECT_TRUE(CanRead(opened->folder.get())) << row.path;
  }
  struct Refused {
    const char* path;
    int error;
  };
  // The first three fail before a folder is opened, because no name follows the last slash, even
  // though "sub" exists. In the fourth, errno comes from the failed open of "missing".
  for (const Refused& row : {Refused{"", ENOENT}, Refused{"sub/", EISDIR}, Refused{"/", EISDIR},
                             Refused{"missing/file.ini", ENOENT}}) {
    // Cleared so that a code left by an earlier call cannot pass for this row's.
    errno = 0;
    EXPECT_FALSE(OpenFolderOf(base.get(), row.path)) << row.path;
    EXPECT_EQ(errno, row.error) << row.path;
  }
}

// A folder that its user may write and search but not read (mode -wx):
// opened as a place, files are still made in it.
TEST(OpenFolder, AFolderThatCannotBeReadIsOpenedAsAPlaceToMakeFilesIn) {
  TempDir dir;
  const std::string place = dir.File("write-only");
  ASSERT_EQ(::mkdir(place.c_str(), 0), 0);
  // The umask narrows mkdir's mode (0333 under 022 gives 0311), so chmod sets the exact bits.
  ASSERT_EQ(::chmod(place.c_str(), 0333), 0);
  // Root passes the read check whatever the mode, so the first open would succeed and the O_PATH
  // fallback would not be reached.
  RUN_UNPRIVILEGED(dir, [&] {
    UniqueFd fd = OpenFolder(AT_FDCWD, place);
    if (!fd.valid() || CanRead(fd.get())) return false;
    UniqueFd made(::openat(fd.get(), "new", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    return made.valid();
  });
}

}  // namespace
