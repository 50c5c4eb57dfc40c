#include "settings/replacement_file_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "settings/testing/disk_observer_posix.h"
#include "settings/testing/file_attributes_posix.h"
#include "settings/testing/folder_contents.h"
#include "settings/testing/lock_holder_posix.h"
#include "settings/testing/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A process id that no process has now: a child's, once it has ended.
pid_t GonePid() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// Runs every test with and without files that have no name.
class ReplacementFileTest : public ::testing::TestWithParam<bool> {
 protected:
  ReplacementFileTest() {
    if (!GetParam()) disk_.observer = &without_unnamed_;
    folder_.Reset(::open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    TempDir::WriteFile(dir_.File("loader.ini"), "old");
  }

  void Put(ReplacementFile& file, const std::string& text) {
    ASSERT_EQ(::write(file.fd(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  ScriptedDisk without_unnamed_{WithoutUnnamedFiles()};
  Disk disk_;
  TempDir dir_;
  UniqueFd folder_;
};

TEST_P(ReplacementFileTest, TakesTheFilesPlaceInOneStep) {
  std::optional<ReplacementFile> file =
      ReplacementFile::Create(disk_, folder_.get(), "loader.ini", 0600);
  ASSERT_TRUE(file);
  Put(*file, "new");
  // While it is written, an unnamed file is not seen at all, a named one
  // only under the hidden name.
  std::set<std::string> during = Entries(dir_.path());
  EXPECT_EQ(during.size(), GetParam() ? 1u : 2u);
  for (const std::string& name : during) {
    EXPECT_TRUE(name == "loader.ini" || name.rfind(".loader.ini.tmp-", 0) == 0) << name;
  }
  EXPECT_EQ(TempDir::ReadFile(dir_.File("loader.ini")), "old");
  ASSERT_TRUE(file->Flush());
  ASSERT_TRUE(file->ReplaceName());
  EXPECT_EQ(TempDir::ReadFile(dir_.File("loader.ini")), "new");
  EXPECT_EQ(Entries(dir_.path()), std::set<std::string>{"loader.ini"});
}

TEST_P(ReplacementFileTest, TakenNameIsRefusedAndNothingIsLeft) {
  {
    std::optional<ReplacementFile> file =
        ReplacementFile::Create(disk_, folder_.get(), "loader.ini", 0600);
    ASSERT_TRUE(file);
    Put(*file, "new");
    EXPECT_FALSE(file->TakeFreeName());
    EXPECT_EQ(errno, EEXIST);
  }
  EXPECT_EQ(TempDir::ReadFile(dir_.File("loader.ini")), "old");
  EXPECT_EQ(Entries(dir_.path()), std::set<std::string>{"loader.ini"});

  std::optional<ReplacementFile> file =
      ReplacementFile::Create(disk_, folder_.get(), "new.ini", 0600);
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->TakeFreeName());
  EXPECT_EQ(Entries(dir_.path()), (std::set<std::string>{"loader.ini", "new.ini"}));
}

TEST_P(ReplacementFileTest, KeepsModeExtendedAttributesAndAcl) {
  const std::string old = dir_.File("loader.ini");
  ASSERT_EQ(::chmod(old.c_str(), 0640), 0);
  const std::string acl = SampleAcl();
  if (::setxattr(old.c_str(), "user.note", "kept", 4, 0) != 0 ||
      ::setxattr(old.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "the temporary folder's file system has no user attributes or ACLs";
  }
  UniqueFd old_fd(::open(old.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  ASSERT_EQ(::fstat(old_fd.get(), &status), 0);

  std::optional<ReplacementFile> file =
      ReplacementFile::Create(disk_, folder_.get(), "loader.ini", 0600);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->KeepAttributesOf(old_fd.get(), status));
  ASSERT_TRUE(file->ReplaceName());

  EXPECT_EQ(Attribute(old, "user.note"), "kept");
  EXPECT_EQ(Attribute(old, "system.posix_acl_access"), acl);
  struct stat now {};
  ASSERT_EQ(::stat(old.c_str(), &now), 0);
  EXPECT_NE(now.st_ino, status.st_ino);
  EXPECT_EQ(now.st_mode & 07777, 0640u);
  EXPECT_EQ(now.st_uid, status.st_uid);
}

// How the kernel refuses a file without a name: where the file system has
// none, a named file is made instead; any other refusal is the folder's own.
TEST(ReplacementFileRefused, UnnamedFileRefusedAsUnsupportedGivesANamedOne) {
  struct Case {
    int error;
    bool named_instead;
  };
  const Case cases[] = {
      {EOPNOTSUPP, true},  // a file system without unnamed files (FUSE, NFS, vfat)
      {EISDIR, true},      // a kernel that does not know O_TMPFILE
      {EINVAL, true},      // ... or that knows it only for some file systems
      {ENOSPC, false},     // a full disk
      {EACCES, false},     // a folder that may not be written (named files fail as well)
  };
  for (const Case& test : cases) {
    TempDir dir;
    UniqueFd folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ScriptedDisk refusing([&](DiskStep step, const std::string&) {
      return step == DiskStep::kUnnamedFileMade ? test.error : 0;
    });
    Disk disk{&refusing};
    std::optional<ReplacementFile> file =
        ReplacementFile::Create(disk, folder.get(), "loader.ini", 0600);
    EXPECT_EQ(file.has_value(), test.named_instead) << std::strerror(test.error);
    if (file) {
      ASSERT_EQ(Entries(dir.path()).size(), 1u);
      EXPECT_EQ(Entries(dir.path()).begin()->rfind(".loader.ini.tmp-", 0), 0u);
      EXPECT_TRUE(file->TakeFreeName());
      EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"loader.ini"});
    } else {
      EXPECT_EQ(errno, test.error);
      EXPECT_TRUE(Entries(dir.path()).empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(NamedAndUnnamed, ReplacementFileTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

TEST(RemoveStaleReplacements, RemovesOnlyFilesThatGoneWritersLeft) {
  TempDir dir;
  UniqueFd folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const std::string gone = std::to_string(GonePid());
  // A writer at work: a live process holding its file's lock.
  const std::string working = ".loader.ini.tmp-" + gone + "-2-ab";
  TempDir::WriteFile(dir.File(working), "x");
  LockHolder writer(dir.File(working), LockHolder::Kind::kExclusive);
  const std::string live = std::to_string(::getppid());  // runs as long as this test

  struct Case {
    std::string name;
    bool removed;
  };
  const std::vector<Case> cases = {
      {".loader.ini.tmp-" + gone + "-1-ff", true},            // its writer is gone
      {".loader.ini.tmp-" + gone + "-77-0", true},            // another of the same writer
      {".loader.ini.tmp-" + live + "-1-ff", false},           // its writer runs
      {".loader.ini.tmp-" + live + "-3-old", true},           // unlocked for long: no write at work
      {".other.ini.tmp-" + gone + "-1-ff", false},            // another file's
      {"loader.ini.tmp-" + gone + "-1-ff", false},            // not hidden: not of our naming
      {".loader.ini.tmp-x" + gone + "-1-ff", false},          // no process id
      {".loader.ini.tmp-" + gone, false},                     // no counter
      {".loader.ini.journal", false},                         // the in-place write's journal
      {"..loader.ini.journal.tmp-" + gone + "-4-cd", true},   // its replacement, writer gone
      {"..loader.ini.journal.tmp-" + live + "-4-cd", false},  // ... writer at work
      {"loader.ini", false},
  };
  for (const Case& test : cases) TempDir::WriteFile(dir.File(test.name), "x");
  struct timespec long_ago[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ::utimensat(AT_FDCWD, dir.File(".loader.ini.tmp-" + live + "-3-old").c_str(), long_ago, 0);
  // Things of that name that are no regular file are left alone.
  fs::create_directory(dir.path() / (".loader.ini.tmp-" + gone + "-5-dir"));
  fs::create_symlink("loader.ini", dir.path() / (".loader.ini.tmp-" + gone + "-6-link"));

  Disk disk;
  RemoveStaleReplacements(disk, folder.get(), {"loader.ini", ".loader.ini.journal"});

  std::set<std::string> left = Entries(dir.path());
  for (const Case& test : cases)
    EXPECT_EQ(left.count(test.name), test.removed ? 0u : 1u) << test.name;
  EXPECT_EQ(left.count(working), 1u);
  EXPECT_EQ(left.count(".loader.ini.tmp-" + gone + "-5-dir"), 1u);
  EXPECT_EQ(left.count(".loader.ini.tmp-" + gone + "-6-link"), 1u);
}

// A writer at work locks its named file as it makes it: the sweep of
// another process leaves it alone, however old its time stamp reads.
TEST(RemoveStaleReplacements, LeavesALiveWritersNamedFileHoweverOld) {
  TempDir dir;
  UniqueFd folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t writer = ::fork();
  if (writer == 0) {
    ScriptedDisk without_unnamed{WithoutUnnamedFiles()};
    Disk disk;
    disk.observer = &without_unnamed;
    std::optional<ReplacementFile> file =
        ReplacementFile::Create(disk, folder.get(), "loader.ini", 0600);
    struct timespec long_ago[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    char byte = file && ::futimens(file->fd(), long_ago) == 0 ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    if (::read(done[0], &byte, 1) < 0) ::_exit(1);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'y');
  const std::set<std::string> before = Entries(dir.path());
  EXPECT_EQ(before.size(), 1u) << "one named file";

  Disk disk;
  RemoveStaleReplacements(disk, folder.get(), {"loader.ini"});
  EXPECT_EQ(Entries(dir.path()), before);

  ASSERT_EQ(::write(done[1], "x", 1), 1);
  int status = 0;
  ::waitpid(writer, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

}  // namespace
