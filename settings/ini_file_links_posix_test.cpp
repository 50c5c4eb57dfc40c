// What is attached to the settings file stays when it is written: its
// extended attributes and ACL, and every hard link to it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "settings/file_lock_posix.h"
#include "settings/in_place_journal_posix.h"
#include "settings/ini_file_posix.h"
#include "settings/ini_text.h"
#include "settings/testing/disk_observer_posix.h"
#include "settings/testing/file_attributes_posix.h"
#include "settings/testing/folder_contents.h"
#include "settings/testing/lock_holder_posix.h"
#include "settings/testing/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct stat StatusOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status;
}

TEST(IniFileAttributes, ExtendedAttributesAndAclStay) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  TempDir::WriteFile(file, "[A]\nx=1\n");
  ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
  const std::string acl = SampleAcl();
  if (::setxattr(file.c_str(), "user.origin", "by hand", 7, 0) != 0 ||
      ::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "the temporary folder's file system has no user attributes or ACLs";
  }
  ino_t before = StatusOf(file).st_ino;
  // The ACL's mask is the group's bits of the mode now.
  const mode_t mode = StatusOf(file).st_mode & 07777;

  ASSERT_TRUE(WriteIniFileValue(file, "A", "x", "2"));
  EXPECT_NE(StatusOf(file).st_ino, before);  // replaced, yet:
  EXPECT_EQ(Attribute(file, "user.origin"), "by hand");
  EXPECT_EQ(Attribute(file, "system.posix_acl_access"), acl);
  EXPECT_EQ(StatusOf(file).st_mode & 07777, mode);
  EXPECT_EQ(TempDir::ReadFile(file), "[A]\nx=2\n");
}

TEST(IniFileLinks, HardLinkedFileIsWrittenInPlaceAndEveryNameShowsIt) {
  TempDir dir;
  fs::create_directory(dir.path() / "elsewhere");
  std::string file = dir.File("loader.ini");
  std::string same_folder = dir.File("copy.ini");
  std::string other_folder = dir.File("elsewhere/loader.ini");
  TempDir::WriteFile(file, "[A]\r\nx=1\r\n");
  ASSERT_EQ(::link(file.c_str(), same_folder.c_str()), 0);
  ASSERT_EQ(::link(file.c_str(), other_folder.c_str()), 0);
  ino_t inode = StatusOf(file).st_ino;
  IniFileTraffic before = SystemIniFiles().Traffic();

  ASSERT_TRUE(WriteIniFileValue(file, "A", "x", "2"));
  ASSERT_TRUE(WriteIniFileValue(other_folder, "B", "y", std::string(5000, 'y')));
  ASSERT_TRUE(WriteIniFileValue(same_folder, "B", "y", "short"));  // the file shrinks

  const std::string expected = "[A]\r\nx=2\r\n\r\n[B]\r\ny=short\r\n";
  for (const std::string& name : {file, same_folder, other_folder}) {
    EXPECT_EQ(TempDir::ReadFile(name), expected) << name;
    EXPECT_EQ(StatusOf(name).st_ino, inode) << name;
    EXPECT_EQ(ReadIniFileValue(name, "B", "y"), "short") << name;
  }
  EXPECT_EQ(StatusOf(file).st_nlink, 3u);
  EXPECT_EQ(SystemIniFiles().Traffic().in_place_writes - before.in_place_writes, 3u);
  // No journal and no replacement file left.
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"copy.ini", "elsewhere", "loader.ini"}));
  EXPECT_EQ(Entries(dir.path() / "elsewhere"), std::set<std::string>{"loader.ini"});
}

// A journal found beside the file, as a writer killed during its in-place
// write (or a power cut) leaves it, and what the next start makes of it:
// one that only reads settles it as well as one that writes.
TEST(IniFileLinks, JournalIsReplayedWhereItsWriteLeftTheFileAndDiscardedWhereTheFileChanged) {
  const std::string old_text = "[A]\nx=1\n[B]\ny=2\n";
  const std::string new_text = "[A]\nx=100\n[B]\ny=2\n";
  struct Case {
    const char* name;
    std::string file;         // what the file holds when the next start comes
    bool of_this_file;        // the journal names the file's inode
    std::string journal_cut;  // bytes cut off the journal's end
    std::string after;        // what the file holds after the start
  };
  const Case cases[] = {
      {"killed before the file was touched", old_text, true, "", new_text},
      {"killed halfway", new_text.substr(0, 8) + old_text.substr(8), true, "", new_text},
      {"killed as the file grew", new_text.substr(0, new_text.size() - 1), true, "", new_text},
      {"the write ended, the journal's removal did not", new_text, true, "", new_text},
      {"changed by hand after the kill", "[A]\nx=1\n[B]\ny=3\n", true, "", "[A]\nx=1\n[B]\ny=3\n"},
      {"grown by hand after the kill", old_text + "[C]\nz=1\n", true, "", old_text + "[C]\nz=1\n"},
      {"the journal names another file", old_text, false, "", old_text},
      {"the journal is not whole", old_text, true, "x", old_text},
  };
  for (const Case& test : cases) {
    TempDir dir;
    std::string file = dir.File("loader.ini");
    std::string link = dir.File("second.ini");
    TempDir::WriteFile(file, test.file);
    ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
    struct stat status = StatusOf(file);
    std::string journal = JournalHead(status.st_dev, status.st_ino + (test.of_this_file ? 0 : 1),
                                      old_text.size(), new_text.size()) +
                          old_text + new_text;
    journal.resize(journal.size() - test.journal_cut.size());
    TempDir::WriteFile(dir.File(".loader.ini.journal"), journal);

    EXPECT_EQ(ReadIniFileValue(file, "B", "y"), FindIniValue(test.after, "B", "y")) << test.name;
    EXPECT_EQ(TempDir::ReadFile(file), test.after) << test.name;
    EXPECT_EQ(TempDir::ReadFile(link), test.after) << test.name;
    EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"loader.ini", "second.ini"}))
        << test.name;
    // A later write starts from that text, and no journal comes back.
    ASSERT_TRUE(WriteIniFileValue(file, "A", "w", "5")) << test.name;
    EXPECT_EQ(FindIniValue(TempDir::ReadFile(link), "B", "y"), FindIniValue(test.after, "B", "y"))
        << test.name;
    EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"loader.ini", "second.ini"}))
        << test.name;
  }
}

// A file with several names under a lock that another process holds beyond
// the wait: the write fails with the write error, and the names stay one
// file. The process waits once, not once per write.
TEST(IniFileLinks, HeldLockFailsTheWriteAndKeepsTheNamesOneFile) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  std::string link = dir.File("second.ini");
  TempDir::WriteFile(file, "[A]\nx=1\n");
  ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
  LockHolder holder(file, LockHolder::Kind::kExclusive);  // flock loader.ini sleep 600

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(WriteIniFileValue(file, "A", "x", "2"));
  EXPECT_GE(std::chrono::steady_clock::now() - start, kLockWaitLimit);
  EXPECT_FALSE(WriteIniFileValue(file, "A", "x", "3"));
  EXPECT_FALSE(WriteIniFileValue(file, "A", "y", "4"));
  EXPECT_EQ(ReadIniFileValue(file, "A", "x"), "1");
  // Three writes and a read took the one wait of the file and process.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2 * kLockWaitLimit);
  EXPECT_EQ(StatusOf(file).st_ino, StatusOf(link).st_ino);
  EXPECT_EQ(StatusOf(file).st_nlink, 2u);
  EXPECT_EQ(TempDir::ReadFile(link), "[A]\nx=1\n");
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"loader.ini", "second.ini"}));
}

TEST(IniFileLinks, FailedInPlaceWriteLeavesTheFileAsItWas) {
  // As when the disk is full: the new text cannot be written out whole.
  TempDir dir;
  std::string file = dir.File("loader.ini");
  std::string link = dir.File("second.ini");
  const std::string before = "[A]\r\nx=1\r\n";
  TempDir::WriteFile(file, before);
  ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {
      4096, 4096
    };
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    bool refused = !WriteIniFileValue(file, "A", "x", std::string(8000, 'v'));
    bool small_ok = WriteIniFileValue(file, "A", "y", "2");
    ::_exit(refused && small_ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(TempDir::ReadFile(link), before + "y=2\r\n");
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"loader.ini", "second.ini"}));
}

// ------------------------------------------- the journal's promises, step by step

// A file of two names with a journal of a write from `old_text` to
// `new_text` beside it, the file left as `left`.
struct Interrupted {
  TempDir dir;
  std::string file = dir.File("loader.ini"), link = dir.File("second.ini"),
              journal = dir.File(".loader.ini.journal");

  Interrupted(const std::string& left, const std::string& old_text, const std::string& new_text) {
    TempDir::WriteFile(file, left);
    EXPECT_EQ(::link(file.c_str(), link.c_str()), 0);
    struct stat status = StatusOf(file);
    TempDir::WriteFile(journal,
                       JournalHead(status.st_dev, status.st_ino, old_text.size(), new_text.size()) +
                           old_text + new_text);
  }
};

std::vector<DiskStep> Made(const ScriptedDisk& disk) {
  std::vector<DiskStep> steps;
  for (DiskStep step : disk.steps) {
    if (step != DiskStep::kUnnamedFileMade && step != DiskStep::kFolderListed &&
        step != DiskStep::kDebrisOpened) {
      steps.push_back(step);
    }
  }
  return steps;
}

// An in-place write that fails, and whose putting back of the old text
// fails too, leaves its journal: the next start makes the file whole with
// the journal's text. Where the old text goes back, the journal goes.
TEST(IniFileJournal, AFailedWriteWhoseUndoFailsLeavesTheJournalForTheNextStart) {
  struct Case {
    const char* name;
    DiskStep failing;
    int failures;  // how many of those steps fail, from the first on
    bool journal_left;
  };
  const Case cases[] = {
      {"the write and the undo fail before a byte is written", DiskStep::kFileWritten, 2, true},
      {"the flush fails after the write and after the undo", DiskStep::kFileFlushed, 2, true},
      {"the write fails, the undo works", DiskStep::kFileWritten, 1, false},
  };
  const std::string before = "[A]\nx=1\n";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    const std::string file = dir.File("loader.ini"), link = dir.File("second.ini");
    TempDir::WriteFile(file, before);
    ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
    int failed = 0;
    ScriptedDisk failing([&](DiskStep step, const std::string&) {
      return step == test.failing && failed++ < test.failures ? EIO : 0;
    });
    IniFiles writer(IniAccess::kSettle, &failing);
    EXPECT_FALSE(writer.Write(file, "A", "x", "2"));
    EXPECT_EQ(fs::exists(dir.File(".loader.ini.journal")), test.journal_left);

    IniFiles next_start(IniAccess::kSettle);
    EXPECT_EQ(next_start.Read(file, "A", "x"), test.journal_left ? "2" : "1");
    EXPECT_EQ(TempDir::ReadFile(link), test.journal_left ? "[A]\nx=2\n" : before);
    EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"loader.ini", "second.ini"}));
  }
}

// A replay writes into the very file it judged: a file renamed over the
// name between the judgement and the replay is left as it is.
TEST(IniFileJournal, AReplayNeverWritesAFileRenamedOverTheNameMeanwhile) {
  const std::string old_text = "[A]\nx=1\n", new_text = "[A]\nx=2\n", other = "[A]\nx=other\n";
  Interrupted left(old_text, old_text, new_text);
  TempDir::WriteFile(left.dir.File("other.ini"), other);
  ScriptedDisk renaming([&](DiskStep step, const std::string&) {
    if (step == DiskStep::kJournalJudged) {
      fs::rename(left.dir.File("other.ini"), left.file);
    }
    return 0;
  });
  IniFiles start(IniAccess::kSettle, &renaming);
  start.Read(left.file, "A", "x");
  ASSERT_EQ(std::count(renaming.steps.begin(), renaming.steps.end(), DiskStep::kJournalJudged), 1);
  EXPECT_EQ(TempDir::ReadFile(left.file), other) << "the file renamed in is not written";
}

// A replay reaches the disk before its journal goes, and the journal's
// removal reaches the disk too; likewise for a start that only reads.
TEST(IniFileJournal, AReplayIsFlushedBeforeItsJournalGoesAndTheRemovalIsFlushed) {
  using S = DiskStep;
  const std::string old_text = "[A]\nx=1\n[B]\ny=2\n", new_text = "[A]\nx=100\n[B]\ny=2\n";
  for (bool by_a_write : {false, true}) {
    SCOPED_TRACE(by_a_write ? "settled by a write" : "settled by a read");
    Interrupted left(new_text.substr(0, 6) + old_text.substr(6), old_text, new_text);
    ScriptedDisk recorder;
    IniFiles start(IniAccess::kSettle, &recorder);
    if (by_a_write) {
      ASSERT_TRUE(start.Write(left.file, "A", "x", "100"));  // as the journal has it already
    } else {
      EXPECT_EQ(start.Read(left.file, "A", "x"), "100");
    }
    EXPECT_EQ(Made(recorder), (std::vector<S>{S::kJournalJudged, S::kFileWritten, S::kFileFlushed,
                                              S::kJournalRemoved, S::kFolderFlushed}));
    EXPECT_EQ(TempDir::ReadFile(left.link), new_text);
    EXPECT_FALSE(fs::exists(left.journal));
  }
}

// The sweep of killed writers' files opens only plain files: a FIFO that
// bears a temporary file's name is never opened, so no start can hang on it.
TEST(IniFileJournal, TheSweepNeverOpensAFifoThatBearsATemporaryFilesName) {
  TempDir dir;
  const std::string file = dir.File("loader.ini");
  TempDir::WriteFile(file, "[A]\nx=1\n");
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string fifo = ".loader.ini.tmp-" + std::to_string(gone) + "-1-ab";
  const std::string plain = ".loader.ini.tmp-" + std::to_string(gone) + "-2-cd";
  ASSERT_EQ(::mkfifo(dir.File(fifo).c_str(), 0600), 0);
  TempDir::WriteFile(dir.File(plain), "[A]\n");
  ScriptedDisk recorder;
  IniFiles start(IniAccess::kSettle, &recorder);
  EXPECT_EQ(start.Read(file, "A", "x"), "1");
  std::set<std::string> opened;
  for (std::size_t i = 0; i < recorder.steps.size(); ++i) {
    if (recorder.steps[i] == DiskStep::kDebrisOpened) opened.insert(recorder.names[i]);
  }
  EXPECT_EQ(opened, std::set<std::string>{plain});
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"loader.ini", fifo}));
}

}  // namespace
