// Files that another user put beside the settings file, in a folder that
// others may write (the system's temporary folder, a shared install): none
// of them is trusted. Another user's settings file reads as no file and
// fails every write; another user's journal is never replayed, nor one that
// others may write; another user's temporary file is left alone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "settings/in_place_journal_posix.h"
#include "settings/ini_file_posix.h"
#include "settings/profile_store.h"
#include "settings/testing/disk_observer_posix.h"
#include "settings/testing/temp_dir.h"
#include "settings/testing/unprivileged_posix.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kRoot = 0, kNobody = 65534;
constexpr gid_t kAsOwner = static_cast<gid_t>(-1);

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class SharedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to have files of a second user";
  }

  // A folder of `owner` and `group` (by default the owner's) with `mode`, in `dir`.
  static std::string Make(const TempDir& dir, mode_t mode, uid_t owner, gid_t group = kAsOwner) {
    const std::string folder = dir.File("shared");
    fs::create_directory(folder);
    EXPECT_EQ(::chown(folder.c_str(), owner, group == kAsOwner ? owner : group), 0);
    EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
    return folder;
  }

  // Puts the file `path` with `bytes` and `mode` there as `owner`: as the
  // second user itself where it is nobody (it must be able to write the
  // folder), as this test's user otherwise.
  static void Plant(const std::string& path, const std::string& bytes, mode_t mode, uid_t owner) {
    auto write = [&] {
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      bool ok = fd >= 0 &&
                ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                ::fchmod(fd, mode) == 0;
      if (fd >= 0) ::close(fd);
      return ok;
    };
    if (owner == kNobody) {
      ASSERT_EQ(RunAsNobody(write), 0) << path;
    } else {
      ASSERT_TRUE(write()) << path;
    }
  }
};

TEST_F(SharedFolder, AnotherUsersSettingsFileReadsAsNoFileAndFailsEveryWrite) {
  struct Case {
    const char* name;
    mode_t folder_mode;
    uid_t folder_owner;
    gid_t folder_group;
    bool trusted;
  };
  const Case cases[] = {
      {"a sticky folder that everyone may write", 01777, kRoot, kAsOwner, false},
      {"a folder that everyone may write, not sticky", 0777, kRoot, kAsOwner, false},
      {"a folder that its group may write", 0770, kRoot, kNobody, false},
      {"the file of the sticky folder's owner", 01777, kNobody, kAsOwner, true},
      {"a folder that only its owner may write", 0755, kNobody, kAsOwner, true},
  };
  const std::string planted = "[Programs]\n0=/tmp/theirs\n";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    const std::string folder = Make(dir, test.folder_mode, test.folder_owner, test.folder_group);
    const std::string file = folder + "/loader.ini";
    Plant(file, planted, 0666, kNobody);

    EXPECT_EQ(SystemProfileStore().Read(file, "Programs", "0", "<default>"),
              test.trusted ? "/tmp/theirs" : "<default>");
    EXPECT_EQ(SystemProfileStore().Write(file, "Programs", "0", "mine"), test.trusted);
    if (!test.trusted) {
      EXPECT_EQ(TempDir::ReadFile(file), planted);
      EXPECT_EQ(Entries(folder), std::set<std::string>{"loader.ini"});
    }
  }
}

TEST_F(SharedFolder, OnlyAJournalOfTheFilesOwnerThatNobodyElseMayWriteIsReplayed) {
  struct Case {
    const char* name;
    mode_t folder_mode;
    uid_t folder_owner, file_owner, journal_owner;
    mode_t journal_mode;
    bool replayed;
  };
  const Case cases[] = {
      {"another user's journal in a sticky folder", 01777, kRoot, kRoot, kNobody, 0600, false},
      {"another user's journal in a folder not sticky", 0777, kRoot, kRoot, kNobody, 0600, false},
      {"the user's own journal that others may write", 01777, kRoot, kRoot, kRoot, 0666, false},
      {"... that its group may write", 01777, kRoot, kRoot, kRoot, 0620, false},
      {"a journal not of the file's owner", 0755, kNobody, kNobody, kRoot, 0600, false},
      {"the user's own journal", 01777, kRoot, kRoot, kRoot, 0600, true},
      {"the file owner's journal", 0755, kNobody, kNobody, kNobody, 0600, true},
  };
  const std::string old_text = "[Programs]\n0=/usr/bin/mail\n";
  const std::string new_text = "[Programs]\n0=/tmp/theirs\n";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    const std::string folder = Make(dir, test.folder_mode, test.folder_owner);
    const std::string file = folder + "/loader.ini";
    Plant(file, old_text, 0644, test.file_owner);
    ASSERT_EQ(::link(file.c_str(), (folder + "/second.ini").c_str()), 0);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    const std::string journal =
        JournalHead(status.st_dev, status.st_ino, old_text.size(), new_text.size()) + old_text +
        new_text;
    Plant(folder + "/.loader.ini.journal", journal, test.journal_mode, test.journal_owner);

    EXPECT_EQ(SystemIniFiles(IniAccess::kReadOnly).WriteInterrupted(file), test.replayed);
    EXPECT_EQ(ReadIniFileValue(file, "Programs", "0"),
              test.replayed ? "/tmp/theirs" : "/usr/bin/mail");
    EXPECT_EQ(TempDir::ReadFile(file), test.replayed ? new_text : old_text);
    EXPECT_EQ(fs::exists(folder + "/.loader.ini.journal"), !test.replayed)
        << "a journal not trusted is left alone";
    if (!test.replayed) {
      EXPECT_EQ(TempDir::ReadFile(folder + "/.loader.ini.journal"), journal);
    }
  }
}

TEST_F(SharedFolder, AnotherUsersTemporaryFileIsLeftAlone) {
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(WaitFor(gone), 0);
  const std::string pid = std::to_string(gone);
  TempDir dir;
  const std::string folder = Make(dir, 01777, kRoot);
  const std::string file = folder + "/loader.ini";
  Plant(file, "[A]\nx=1\n", 0644, kRoot);
  const std::string theirs = ".loader.ini.tmp-" + pid + "-1-ab";
  const std::string own = ".loader.ini.tmp-" + pid + "-2-cd";
  Plant(folder + "/" + theirs, "[A]\nx=", 0600, kNobody);
  Plant(folder + "/" + own, "[A]\nx=", 0600, kRoot);

  EXPECT_EQ(ReadIniFileValue(file, "A", "x"), "1");
  EXPECT_EQ(Entries(folder), (std::set<std::string>{"loader.ini", theirs}))
      << "the user's own dead writer's file goes, the other user's stays";
  EXPECT_EQ(TempDir::ReadFile(folder + "/" + theirs), "[A]\nx=");
}

// Root writing a user's file of two names in place: the journal becomes the
// file owner's, so that the user's own next start replays it when the
// write was cut off.
TEST_F(SharedFolder, AJournalThatRootWritesForAUsersFileIsTheUsers) {
  TempDir dir;
  const std::string folder = Make(dir, 0755, kNobody);
  const std::string file = folder + "/loader.ini";
  Plant(file, "[A]\nx=1\n", 0644, kNobody);
  auto second_name = [&] { return ::link(file.c_str(), (folder + "/second.ini").c_str()) == 0; };
  ASSERT_EQ(RunAsNobody(second_name), 0);
  // The write and its undo fail: the journal stays.
  ScriptedDisk failing(
      [](DiskStep step, const std::string&) { return step == DiskStep::kFileWritten ? EIO : 0; });
  IniFiles root(IniAccess::kSettle, &failing);
  EXPECT_FALSE(root.Write(file, "A", "x", "2"));
  struct stat journal {};
  ASSERT_EQ(::stat((folder + "/.loader.ini.journal").c_str(), &journal), 0);
  EXPECT_EQ(journal.st_uid, kNobody);
  EXPECT_EQ(journal.st_mode & 07777, 0600u);

  EXPECT_EQ(RunAsNobody([&] { return IniFiles(IniAccess::kSettle).Read(file, "A", "x") == "2"; }),
            0)
      << "the user's next start completes the write";
  EXPECT_EQ(TempDir::ReadFile(folder + "/second.ini"), "[A]\nx=2\n");
}

}  // namespace
