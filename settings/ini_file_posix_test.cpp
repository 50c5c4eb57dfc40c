/*
 * Exercises the settings engine on real files in temporary folders, mostly through the
 * process-wide system store and, where steps or access rights matter, through separate IniFiles
 * objects. A typical test plants a file, reads or writes through the engine, then looks at the
 * disk with its own calls: the bytes, inode, mode and folder listing. The process-wide store keeps
 * its copies and counters from test to test, so each test works in a folder of its own and traffic
 * is measured as a difference. Children made by fork play other launchers, killed writers and
 * later starts; they leave by _exit, so the parent alone judges the result. File ages matter too,
 * since a copy is compared with the file by its time stamps.
 */
#include "settings/ini_file_posix.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/exceptions.h"
#include "settings/calendar.h"
#include "settings/date_format.h"
#include "settings/file_folder_posix.h"
#include "settings/file_lock_posix.h"
#include "settings/ini_text.h"
#include "settings/profile_store.h"
#include "settings/replacement_file_posix.h"
#include "settings/settings_file.h"
#include "settings/testing/deep_folder_posix.h"
#include "settings/testing/disk_observer_posix.h"
#include "settings/testing/folder_contents.h"
#include "settings/testing/lock_holder_posix.h"
#include "settings/testing/temp_dir.h"
#include "settings/testing/unprivileged_posix.h"

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace std::chrono_literals;

namespace {

// Goes through the process-wide store, so a read here can be answered from a copy that an earlier
// read or Write left there. The fallback "<default>" is a text that no test stores, which tells a
// missing key from one whose value is empty.
std::string ReadValue(const std::string& path, const std::string& section, const std::string& key,
                      const std::string& fallback = "<default>") {
  return SystemProfileStore().Read(path, section, key, fallback);
}

// Shares its store with ReadValue and passes the engine's result on unchanged: false means refused
// or failed, and true also covers a write that found nothing to change.
bool Write(const std::string& path, const std::string& section, const std::string& key,
           const std::string& value) {
  return SystemProfileStore().Write(path, section, key, value);
}

// The mask 07777 drops the file type and keeps the permission bits with setuid, setgid and sticky.
// stat follows symbolic links, so the mode of a link's target is returned. If stat fails, the test
// is marked failed and the zeroed struct yields 0.
mode_t ModeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Tells the two ways of writing apart: a new file renamed over the old one brings another inode
// number, while a file left alone or written in place keeps its own.
ino_t InodeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_ino;
}

// Long enough for the file's change time to lie a few time stamp ticks in
// the past: the engine then trusts a copy it reads.
void LetTheFileAge() { std::this_thread::sleep_for(100ms); }

// The counters belong to the system store and run on over all tests of the process, so a single
// value means little; take one before the work and hand it to TrafficSince.
IniFileTraffic IniFileTrafficSoFar() { return SystemIniFiles().Traffic(); }

// The braces fill IniFileTraffic by position, so their order has to match the struct's members:
// bytes read, bytes written, replacements, in-place writes. Members of one type could trade places
// without a compile error.
IniFileTraffic TrafficSince(const IniFileTraffic& before) {
  IniFileTraffic now = IniFileTrafficSoFar();
  return {now.bytes_read - before.bytes_read, now.bytes_written - before.bytes_written,
          now.replacements - before.replacements, now.in_place_writes - before.in_place_writes};
}

// umask can be asked for only by setting it, so a passing value goes in and the old one is put
// back at once. Both calls act on the whole process: a file that another thread created in between
// would get the passing mask.
mode_t CurrentUmask() {
  mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// ---------------------------------------------------------------- reading

TEST(IniFileRead, NothingToReadGivesNoValue) {
  TempDir dir;
  EXPECT_EQ(ReadIniFileValue(dir.File("missing.ini"), "A", "x"), std::nullopt);
  EXPECT_EQ(ReadIniFileValue(dir.File("no/such/folder.ini"), "A", "x"), std::nullopt);
  EXPECT_EQ(ReadIniFileValue(dir.path().string(), "A", "x"), std::nullopt);  // a folder
  // Opening a pipe for reading blocks until a writer comes, unless the open is non-blocking. No
  // writer ever comes here, so an engine that waited would hang this test instead of failing it.
  std::string pipe = dir.File("pipe.ini");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
  // ... and it does not wait for a writer.
  EXPECT_EQ(ReadIniFileValue(pipe, "A", "x"), std::nullopt);
}

TEST(IniFileRead, MissingFileGivesDefaultsAndCreatesNothing) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  EXPECT_EQ(ReadValue(file, "First", "First", "Yes"), "Yes");
  EXPECT_EQ(ReadValue(file, "Programs", "0", ""), "");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(Entries(dir.path()).empty());
}

// The reader of --status: its writes fail and leave the disk as it was,
// whether or not the file is there.
TEST(IniFileRead, TheStoreThatOnlyReadsWritesNothing) {
  TempDir dir;
  const std::string existing = dir.File("loader.ini");
  TempDir::WriteFile(existing, "[Next]\nProgram=1\n");
  const std::string missing = dir.File("missing.ini");
  // The null entry stands for the second round, which uses the IniFiles object made below instead
  // of the process's reader. The cast gives both entries of the list one pointer type.
  for (ProfileStore* reader : {&SystemProfileReader(), static_cast<ProfileStore*>(nullptr)}) {
    IniFiles own(IniAccess::kReadOnly);
    for (const std::string& file : {existing, missing}) {
      // The write comes before the read on purpose: a refused write that had still changed the
      // copy in memory would show up as "2" in the read that follows.
      const bool written = reader ? reader->Write(file, "Next", "Program", "2")
                                  : own.Write(file, "Next", "Program", "2");
      EXPECT_FALSE(written) << file;
      const std::string read = reader ? reader->Read(file, "Next", "Program", "<none>")
                                      : own.Read(file, "Next", "Program").value_or("<none>");
      EXPECT_EQ(read, file == existing ? "1" : "<none>") << file;
    }
  }
  EXPECT_EQ(TempDir::ReadFile(existing), "[Next]\nProgram=1\n");
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"loader.ini"}));
}

TEST(IniFileRead, FolderWhereTheFileShouldBe) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  fs::create_directory(file);
  EXPECT_EQ(ReadValue(file, "First", "First", "Yes"), "Yes");
}

TEST(IniFileRead, UnreadableFileGivesDefaults) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  TempDir::WriteFile(file, "[First]\nFirst=No\n");
  ::chmod(file.c_str(), 0000);
  // Mode 0000 does not stop root from reading, so the read has to run without root's rights for
  // the refusal to happen at all.
  RUN_UNPRIVILEGED(dir, [&] { return ReadValue(file, "First", "First", "Yes") == "Yes"; });
}

TEST(IniFileRead, BinaryJunkAndNulBytes) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  // The fixed seed gives the same 64 KiB of junk on each run, since the standard prescribes the
  // generator's output; a failure can therefore be repeated.
  std::mt19937 random(4242);
  std::string junk(64 * 1024, '\0');
  for (char& c : junk) c = static_cast<char>(random());
  TempDir::WriteFile(file, junk);
  ReadValue(file, "Next", "Date");  // whatever it finds, it does not fail
  // The line break in front ends the junk's last line, so that "[Next]" starts a line of its own.
  TempDir::WriteFile(file, junk + "\n[Next]\nDate=1/2/03\n" + junk);
  EXPECT_EQ(ReadValue(file, "Next", "Date"), "1/2/03");
  // The s suffix is needed: as a plain char pointer the literal would end at its first NUL, and
  // the Date line would never reach the file. The expected "x" shows that a value ends at a NUL,
  // while NULs in earlier lines do not stop the search.
  TempDir::WriteFile(file, std::string(1000, '\0') + "\n[Next]\n\0\0\nDate=x\0y\n"s);
  EXPECT_EQ(ReadValue(file, "Next", "Date"), "x");
}

TEST(IniFileRead, TenMegabyteFileAndMegabyteLines) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  std::string text = "[Junk]\n";
  // Each round adds 1 MiB and two bytes of line end to the 7 bytes of "[Junk]\n". Ten rounds give
  // 10,485,787 bytes, just over the limit of 10,485,760.
  std::string line(1 << 20, 'j');
  while (text.size() < 10 * 1024 * 1024) text += line + "\r\n";
  // The last line has no line break, so the write below has to change a value that runs up to the
  // end of the file.
  text += "[Next]\r\nDate=" + std::string(1 << 20, 'd') + "\n[First]\nFirst=No";
  TempDir::WriteFile(file, text);
  EXPECT_EQ(ReadValue(file, "First", "First"), "No");
  // A read hands out at most 2047 bytes of a value, however long the line is; the file itself
  // still holds the whole MiB.
  EXPECT_EQ(ReadValue(file, "Next", "Date"), std::string(2047, 'd'));
  EXPECT_EQ(ReadValue(file, "Junk", "x"), "<default>");

  ASSERT_TRUE(Write(file, "First", "First", "Yes"));
  EXPECT_EQ(ReadValue(file, "First", "First"), "Yes");
  std::string written = TempDir::ReadFile(file);
  // "No" becomes "Yes", one byte more, and no line break is added at the end. The next check
  // compares all bytes in front of the old "No", which proves that the long Date value was not cut
  // to its 2047 readable bytes when the file was written anew.
  EXPECT_EQ(written.size(), text.size() + 1);
  EXPECT_EQ(written.compare(0, text.size() - 2, text, 0, text.size() - 2), 0);
}

TEST(IniFileRead, ByteOrderMarkAndMixedLineEndings) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  // The mark stands directly before "[First]", so the section is found only if the mark is
  // skipped. The lines end in CRLF, LF, a lone CR after "[Next]", and CRLF again; if a lone CR did
  // not end a line, Date would be part of the section's line.
  TempDir::WriteFile(file, "\xEF\xBB\xBF[First]\r\nFirst=No\n[Next]\rDate=1/2/03\r\n");
  EXPECT_EQ(ReadValue(file, "First", "First"), "No");
  EXPECT_EQ(ReadValue(file, "Next", "Date"), "1/2/03");
}

// ---------------------------------------------------------------- writing

TEST(IniFileWrite, CreatesTheFileWithLf) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  ASSERT_TRUE(Write(file, "Next", "Date", "1/2/03"));
  ASSERT_TRUE(Write(file, "First", "First", "No"));
  EXPECT_EQ(TempDir::ReadFile(file), "[Next]\nDate=1/2/03\n\n[First]\nFirst=No\n");
  // A new file gets the mode that an ordinary create would give it: with a umask of 022 this is
  // 0644. A replacement file made with a tighter mode has to be widened to that.
  EXPECT_EQ(ModeOf(file), 0666 & ~CurrentUmask());
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"loader.ini"});
}

TEST(IniFileWrite, EveryWriteIsReadBack) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  ASSERT_TRUE(Write(file, "Programs", "0", "notepad"));
  ASSERT_TRUE(Write(file, "Programs", "1", ""));
  EXPECT_EQ(ReadValue(file, "Programs", "0"), "notepad");
  // A key with an empty value counts as present, so the fallback "Yes" must not be used.
  EXPECT_EQ(ReadValue(file, "Programs", "1", "Yes"), "");
  ASSERT_TRUE(Write(file, "Programs", "0", "calc"));
  EXPECT_EQ(ReadValue(file, "Programs", "0"), "calc");
}

TEST(IniFileWrite, KeepsEveryOtherByte) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  // The s suffix keeps the bytes after the embedded NUL. The text mixes CRLF with one LF line and
  // ends, with the part below, without a line break, so that any tidying of untouched lines would
  // show.
  std::string before =
      "; hand-written\r\n\r\n[Next]\r\n  Date = 1/2/03  \r\nodd line\n\0junk\xFF\r\n"s;
  std::string after = "\r\n[First]\r\nFirst=Yes";
  TempDir::WriteFile(file, before + after);
  ASSERT_TRUE(Write(file, "Next", "Date", "1/3/03"));
  // Within the changed line, the indent, the spaces around the equals sign and the CRLF stay; the
  // two blanks after the old value go with it.
  EXPECT_EQ(TempDir::ReadFile(file),
            "; hand-written\r\n\r\n[Next]\r\n  Date = 1/3/03\r\nodd line\n\0junk\xFF\r\n"s + after);
  ASSERT_TRUE(Write(file, "First", "First", "No"));
  // A new section at the end has to finish the open line "First=No" first, then adds an empty
  // line. The added lines use CRLF, although one line of the file ends in LF.
  ASSERT_TRUE(Write(file, "today", "program", "notepad"));
  EXPECT_EQ(TempDir::ReadFile(file),
            "; hand-written\r\n\r\n[Next]\r\n  Date = 1/3/03\r\nodd line\n\0junk\xFF\r\n"
            "\r\n[First]\r\nFirst=No\r\n\r\n[today]\r\nprogram=notepad\r\n"s);
}

TEST(IniFileWrite, KeepsThePermissionBits) {
  // A replacement is a new file, so the old mode must be set on it explicitly. Left to a umask of
  // 022, the 0664 of this list would come out as 0644.
  for (mode_t mode : {0600, 0640, 0604, 0664, 0755}) {
    TempDir dir;
    std::string file = dir.File("loader.ini");
    TempDir::WriteFile(file, "[A]\nx=1\n");
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    ASSERT_TRUE(Write(file, "A", "x", "2"));
    EXPECT_EQ(ModeOf(file), mode);
    EXPECT_EQ(TempDir::ReadFile(file), "[A]\nx=2\n");
  }
}

TEST(IniFileWrite, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  TempDir::WriteFile(file, "[A]\nx=1\n");
  ino_t before = InodeOf(file);
  ASSERT_TRUE(Write(file, "A", "x", "2"));
  EXPECT_NE(InodeOf(file), before);  // a new file renamed over the old one
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"loader.ini"});
}

TEST(IniFileWrite, UnchangedTextIsNotRewritten) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  TempDir::WriteFile(file, "[A]\nx=1\n");
  ino_t before = InodeOf(file);
  // Setting the value that is already there counts as success, yet the file must not be replaced;
  // the same inode proves it.
  ASSERT_TRUE(Write(file, "A", "x", "1"));
  EXPECT_EQ(InodeOf(file), before);
}

TEST(IniFileWrite, WritesThroughSymbolicLinks) {
  TempDir dir;
  fs::create_directory(dir.path() / "real");
  fs::create_directory(dir.path() / "links");
  std::string target = dir.File("real/loader.ini");
  TempDir::WriteFile(target, "[A]\nx=1\n");
  ::chmod(target.c_str(), 0640);
  std::string absolute = dir.File("links/absolute.ini");
  std::string relative = dir.File("links/relative.ini");
  std::string chained = dir.File("links/chained.ini");
  fs::create_symlink(target, absolute);
  // A relative target is resolved from the folder of the link, not from the working directory, so
  // "../real" leads from links/ to real/. The chained link adds a second hop.
  fs::create_symlink("../real/loader.ini", relative);
  fs::create_symlink("relative.ini", chained);

  // Three names lead to one file, and each write must build on the one before. Renaming over the
  // path as given would turn the link into a regular file and leave the target old, which the
  // checks on the links and on the target's text would catch.
  ASSERT_TRUE(Write(absolute, "A", "x", "2"));
  ASSERT_TRUE(Write(relative, "A", "y", "3"));
  ASSERT_TRUE(Write(chained, "A", "z", "4"));
  EXPECT_EQ(TempDir::ReadFile(target), "[A]\nx=2\ny=3\nz=4\n");
  EXPECT_EQ(ReadValue(chained, "A", "x"), "2");
  EXPECT_TRUE(fs::is_symlink(absolute));
  EXPECT_TRUE(fs::is_symlink(relative));
  EXPECT_TRUE(fs::is_symlink(chained));
  EXPECT_EQ(fs::read_symlink(relative), "../real/loader.ini");
  EXPECT_EQ(ModeOf(target), 0640u);
  // A leftover file in either folder would show here, in the target's as well as in the links'.
  EXPECT_EQ(Entries(dir.path() / "real"), std::set<std::string>{"loader.ini"});
  EXPECT_EQ(Entries(dir.path() / "links"),
            (std::set<std::string>{"absolute.ini", "chained.ini", "relative.ini"}));
}

TEST(IniFileWrite, DanglingLinkCreatesItsTarget) {
  TempDir dir;
  std::string link = dir.File("loader.ini");
  // The target does not exist yet. The write has to create "target.ini" beside the link and leave
  // the link a link.
  fs::create_symlink("target.ini", link);
  ASSERT_TRUE(Write(link, "A", "x", "1"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(TempDir::ReadFile(dir.File("target.ini")), "[A]\nx=1\n");
}

TEST(IniFileWrite, FolderWhereTheFileShouldBeFails) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  fs::create_directory(file);
  EXPECT_FALSE(Write(file, "A", "x", "1"));
  EXPECT_TRUE(fs::is_directory(file));
  // The folder that stands in the file's place must also stay empty: a file moved into it would be
  // just as wrong as one left beside it.
  EXPECT_TRUE(fs::is_empty(file));
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"loader.ini"});
}

TEST(IniFileWrite, MissingFolderFails) {
  TempDir dir;
  EXPECT_FALSE(Write(dir.File("missing/loader.ini"), "A", "x", "1"));
  EXPECT_TRUE(Entries(dir.path()).empty());
}

TEST(IniFileWrite, NameThatIsNoSingleLineIsRefused) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  TempDir::WriteFile(file, "[A]\nx=1\n");
  EXPECT_FALSE(Write(file, "A\nB", "x", "2"));  // a name that is no single line
  EXPECT_FALSE(Write(file, "A", "x\ry", "2"));
  EXPECT_EQ(TempDir::ReadFile(file), "[A]\nx=1\n");
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"loader.ini"});
  // A refused name must not create the file either, so the folder is listed again afterwards.
  EXPECT_FALSE(Write(dir.File("new.ini"), "A\nB", "x", "2"));
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"loader.ini"});
}

TEST(IniFileWrite, FailedWriteOfTheNewTextLeavesFileAndFolderAsTheyWere) {
  // As when the disk is full: the new text cannot be written out whole.
  TempDir dir;
  std::string file = dir.File("loader.ini");
  const std::string before = "[A]\r\nx=1\r\n";
  TempDir::WriteFile(file, before);
  // The size limit set below holds for a whole process and, once lowered, could not be raised
  // again without privilege, so it is confined to a child.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // No write may take a file past 4096 bytes, which the value of 8000 bytes does. With SIGXFSZ
    // ignored, such a write fails with EFBIG; by default the signal would end the child.
    struct rlimit limit {
      4096, 4096
    };
    // Exit code 2 means the limit could not be set, 1 that a check failed; the parent expects 0.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    bool refused = !Write(file, "A", "x", std::string(8000, 'v')) &&
                   !Write(dir.File("new.ini"), "A", "x", std::string(8000, 'v'));
    // Also shows that the refused value did not stay in the copy: the text with it would again
    // pass the limit, whereas the 10 bytes of the file and the 5 of "y=2\r\n" fit easily.
    bool small_ok = Write(file, "A", "y", "2");  // within the limit it still works
    ::_exit(refused && small_ok ? 0 : 1);
  }
  EXPECT_EQ(WaitFor(child), 0);
  EXPECT_EQ(TempDir::ReadFile(file), before + "y=2\r\n");
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"loader.ini"});
}

// --------------------------------------------- writes refused by permissions

TEST(IniFileWriteRefused, SanityAnUnprivilegedWriterCanWriteAWritableFile) {
  // Gives the refusals below their meaning: the same unprivileged writer succeeds here, so where
  // it fails, the permissions are the reason and not the set-up.
  TempDir dir;
  std::string file = dir.File("loader.ini");
  TempDir::WriteFile(file, "[A]\nx=1\n");
  ::chmod(file.c_str(), 0666);
  RUN_UNPRIVILEGED(dir, [&] { return Write(file, "A", "x", "2") && Write(file, "B", "y", "3"); });
  EXPECT_EQ(TempDir::ReadFile(file), "[A]\nx=2\n\n[B]\ny=3\n");
  EXPECT_EQ(ModeOf(file), 0666u);
}

// Renaming a new file over an old one needs write permission on the folder, not on the file. The
// system would therefore let the replacement through, and the engine itself has to respect that
// the file is read-only.
TEST(IniFileWriteRefused, ReadOnlyFileInAWritableFolder) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  TempDir::WriteFile(file, "[A]\r\nx=1\r\n");
  ::chmod(file.c_str(), 0444);
  RUN_UNPRIVILEGED(dir, [&] {
    return !Write(file, "A", "x", "2") && !Write(file, "B", "y", "2") &&
           ReadValue(file, "A", "x") == "1";
  });
  EXPECT_EQ(TempDir::ReadFile(file), "[A]\r\nx=1\r\n");
  EXPECT_EQ(ModeOf(file), 0444u);
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"loader.ini"});
}

// The reverse case: the file could be opened for writing, but no new file can be made or renamed
// beside it. The write has to report failure and must not fall back to overwriting a file of one
// name in place.
TEST(IniFileWriteRefused, WritableFileInAFolderThatCannotBeWritten) {
  TempDir dir;
  fs::create_directory(dir.path() / "app");
  std::string file = dir.File("app/loader.ini");
  TempDir::WriteFile(file, "[A]\nx=1\n");
  ::chmod(file.c_str(), 0666);
  ::chmod((dir.path() / "app").c_str(), 0555);
  RUN_UNPRIVILEGED(dir, [&] { return !Write(file, "A", "x", "2"); });
  ::chmod((dir.path() / "app").c_str(), 0755);
  EXPECT_EQ(TempDir::ReadFile(file), "[A]\nx=1\n");
  EXPECT_EQ(Entries(dir.path() / "app"), std::set<std::string>{"loader.ini"});
}

TEST(IniFileWriteRefused, NewFileInAFolderThatCannotBeWritten) {
  TempDir dir;
  fs::create_directory(dir.path() / "app");
  ::chmod((dir.path() / "app").c_str(), 0555);
  std::string file = dir.File("app/loader.ini");
  RUN_UNPRIVILEGED(dir, [&] { return !Write(file, "A", "x", "1"); });
  ::chmod((dir.path() / "app").c_str(), 0755);
  EXPECT_TRUE(Entries(dir.path() / "app").empty());
}

TEST(IniFileWriteRefused, SettingsObjectRaisesTheWriteError) {
  TempDir dir;
  fs::create_directory(dir.path() / "app");
  ::chmod((dir.path() / "app").c_str(), 0555);
  std::string file = dir.File("app/loader.ini");
  RUN_UNPRIVILEGED(dir, [&] {
    DateFormatSettings format;
    SettingsContext context{SystemProfileStore(), format, SystemClock()};
    // The store reports a failed write as false; the settings object turns that into an exception
    // that names the file. The read in the handler then checks that the value which could not be
    // stored is not handed out later.
    TIniFile settings(file, context);
    try {
      settings.WriteString("First", "First", "No");
    } catch (const EIniFileException& error) {
      return std::string(error.what()) == "Unable to write to " + file &&
             settings.ReadString("First", "First", "Yes") == "Yes";
    }
    // Reached only when no exception came, which counts as a failure.
    return false;
  });
}

// ------------------------------------------------------ links in shared folders

// The kernel's rule for links in sticky folders that everyone may write
// (fs.protected_symlinks), held whatever that setting and in every folder
// that others may write: a link there is followed only when it is the
// user's own or the folder owner's.
TEST(IniFileSharedFolder, LinkOfAnotherUserInAStickyFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant links of another user";
  struct Case {
    const char* name;
    mode_t folder_mode;
    uid_t folder_owner, link_owner;
    bool followed;
  };
  // The rule depends on three things: whether group or others may write the folder, who owns the
  // link, and who owns the folder. Mode 0770 shows that write access for the group is enough to
  // make a folder shared, and 0777 that the sticky bit is not required. With 01755 nobody but the
  // owner can write, so even another user's link is followed.
  const Case cases[] = {
      {"another user's link in a sticky shared folder", 01777, 0, 65534, false},
      {"the user's own link there", 01777, 0, 0, true},
      {"the folder owner's link there", 01777, 65534, 65534, true},
      {"another user's link in a shared folder that is not sticky", 0777, 0, 65534, false},
      {"another user's link in a folder its group may write", 0770, 0, 65534, false},
      {"another user's link in a sticky folder that others may not write", 01755, 0, 65534, true},
  };
  for (const Case& test : cases) {
    TempDir dir;
    fs::create_directory(dir.path() / "private");
    fs::create_directory(dir.path() / "shared");
    const std::string target = dir.File("private/secret.ini");
    TempDir::WriteFile(target, "[A]\nx=1\n");
    // The target belongs to the running root and lies outside the shared folder, so nothing but
    // the rule on links can stop the read or the write.
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    const std::string shared = dir.File("shared");
    const std::string link = dir.File("shared/loader.ini");
    fs::create_symlink(target, link);
    // lchown changes the link itself; chown would follow it and give the target away, leaving the
    // link's owner as it was.
    ASSERT_EQ(::lchown(link.c_str(), test.link_owner, test.link_owner), 0);
    ASSERT_EQ(::chown(shared.c_str(), test.folder_owner, test.folder_owner), 0);
    ASSERT_EQ(::chmod(shared.c_str(), test.folder_mode), 0);

    EXPECT_EQ(ReadValue(link, "A", "x"), test.followed ? "1" : "<default>") << test.name;
    EXPECT_EQ(Write(link, "A", "x", "2"), test.followed) << test.name;
    EXPECT_EQ(TempDir::ReadFile(target), test.followed ? "[A]\nx=2\n" : "[A]\nx=1\n") << test.name;
    // A link that is not followed must not be replaced by a regular file either. Together with the
    // listing below, this shows that the refused write left no trace in the shared folder.
    EXPECT_TRUE(fs::is_symlink(link)) << test.name;
    EXPECT_EQ(Entries(shared), std::set<std::string>{"loader.ini"}) << test.name;
  }
}

// ------------------------------------------------------------ long paths

// A path longer than the kernel takes at once: every file is opened by the
// folder's descriptor, so the file is read, replaced, written in place
// behind its journal and swept as any other, and nothing lands elsewhere.
TEST(IniFileLongPath, APathOfAnyLengthIsReadAndWrittenInItsOwnFolder) {
  // The lengths lie around Linux's PATH_MAX of 4096 bytes, which counts the closing NUL: a path of
  // 4095 characters still fits, one of 4096 does not, and 9000 is more than twice the limit.
  for (std::size_t length : {4095u, 4096u, 9000u}) {
    SCOPED_TRACE(length);
    TempDir dir;
    const std::string name = "/loader.ini";
    const std::string folder = MakeDeepFolder(dir.path().string(), length, name.size());
    ASSERT_FALSE(folder.empty());
    const std::string file = folder + name;

    EXPECT_EQ(ReadValue(file, "A", "x"), "<default>");
    ASSERT_TRUE(Write(file, "A", "x", "1"));
    ASSERT_TRUE(Write(file, "A", "y", "2"));
    EXPECT_EQ(ReadValue(file, "A", "x"), "1");
    // The test needs a descriptor of the folder as well: linkat and fstatat with the short names
    // work from it, whereas a system call given the full path would fail with ENAMETOOLONG at the
    // greater lengths.
    UniqueFd deep = OpenFolder(AT_FDCWD, folder);
    ASSERT_TRUE(deep.valid());
    // A second name: the next write goes in place, behind the journal.
    ASSERT_EQ(::linkat(deep.get(), "loader.ini", deep.get(), "second.ini", 0), 0);
    ASSERT_TRUE(Write(file, "A", "x", "3"));
    EXPECT_EQ(ReadValue(folder + "/second.ini", "A", "x"), "3");
    struct stat status {};
    // A link count of 2 proves that both names still share one file. A rename over "loader.ini"
    // would have left it with one name and "second.ini" with the old value.
    ASSERT_EQ(::fstatat(deep.get(), "loader.ini", &status, 0), 0);
    EXPECT_EQ(status.st_nlink, 2u) << "written in place";
    EXPECT_EQ(::fstatat(deep.get(), ".loader.ini.journal", &status, 0), -1) << "journal gone";
    EXPECT_EQ(Entries(dir.path()).size(), 1u) << "nothing beside the deep folder's first";
  }
}

// ------------------------------------------------------- steps to the disk

// What reaches the disk in which order: the journal and its folder before
// the file is touched, the file before the journal goes; and the folder of
// a replaced file once, when the start ends.
TEST(IniFileSteps, EachWriteReachesTheDiskInItsOrder) {
  using S = DiskStep;
  TempDir dir;
  std::string file = dir.File("loader.ini");
  std::string link = dir.File("second.ini");
  TempDir::WriteFile(file, "[A]\nx=1\n");
  // The second name sends the first write below through the journal; with one name the file would
  // be replaced instead.
  ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
  // Declared before the store because the observer has to outlive it; locals are destroyed in
  // reverse order.
  ScriptedDisk disk;
  IniFiles files(IniAccess::kSettle, &disk);
  // Hands out the steps recorded since the last call and clears the record, so each expectation
  // covers just the writes before it.
  auto made = [&] {  // the steps that reach the disk, without the looks at it
    std::vector<S> steps;
    for (S step : disk.steps) {
      if (step != S::kUnnamedFileMade && step != S::kFolderListed && step != S::kDebrisOpened) {
        steps.push_back(step);
      }
    }
    disk.steps.clear();
    return steps;
  };
  ASSERT_TRUE(files.Write(file, "A", "x", "2"));
  // The journal is whole on disk before it gets its name, and the name is on disk before the file
  // is overwritten; a crash during the overwrite then finds a journal to finish from. The file is
  // flushed before the journal is removed, since otherwise a crash could lose both. The last
  // folder flush makes the removal itself last.
  EXPECT_EQ(made(), (std::vector<S>{S::kJournalWritten, S::kJournalFlushed, S::kJournalNamed,
                                    S::kFolderFlushed, S::kFileWritten, S::kFileFlushed,
                                    S::kJournalRemoved, S::kFolderFlushed}));

  // A file of one name: replaced, twice; its folder flushed once, at the end.
  std::string single = dir.File("single.ini");
  ASSERT_TRUE(files.Write(single, "A", "x", "1"));  // created
  ASSERT_TRUE(files.Write(single, "A", "x", "2"));
  // The new text is flushed before the rename, so that after a crash the name cannot lead to a
  // file whose content had not arrived. Neither write flushes the folder; that waits for Flush.
  EXPECT_EQ(made(), (std::vector<S>{S::kReplacementFlushed, S::kFileReplaced,
                                    S::kReplacementFlushed, S::kFileReplaced}));
  // The first call covers the renames of both writes, since they touched one folder. It also
  // clears the pending mark, so the second call does nothing.
  files.Flush(single);
  files.Flush(single);  // nothing more to flush
  EXPECT_EQ(made(), (std::vector<S>{S::kFolderFlushed}));
}

// The folder is listed for killed writers' files at most once per write:
// at its end, and at the first read of a store.
TEST(IniFileSteps, TheFolderIsListedAtMostOncePerWrite) {
  TempDir dir;
  const std::string file = dir.File("loader.ini"), created = dir.File("created.ini");
  TempDir::WriteFile(file, "[A]\nx=1\n");
  ScriptedDisk disk;
  IniFiles files(IniAccess::kSettle, &disk);
  // Counts the listings since the last call and clears the record; without the clearing, later
  // counts would include earlier ones.
  auto listings = [&] {
    long count = std::count(disk.steps.begin(), disk.steps.end(), DiskStep::kFolderListed);
    disk.steps.clear();
    return count;
  };
  ASSERT_TRUE(files.Write(file, "A", "x", "2"));
  EXPECT_EQ(listings(), 1) << "a first write";
  ASSERT_TRUE(files.Write(file, "A", "x", "3"));
  EXPECT_EQ(listings(), 1) << "a second write";
  EXPECT_EQ(files.Read(file, "A", "x"), "3");
  EXPECT_EQ(listings(), 0) << "a read after the writes";
  ASSERT_TRUE(files.Write(created, "A", "x", "1"));
  EXPECT_EQ(listings(), 1) << "a write that creates the file";
  // A new store has its own state, so its first read lists the folder although the other store
  // already did. The second read finds no such key but adds no listing: the limit holds per store
  // and path, not per key found.
  IniFiles reader(IniAccess::kSettle, &disk);
  EXPECT_EQ(reader.Read(file, "A", "x"), "3");
  EXPECT_EQ(reader.Read(file, "A", "y"), std::nullopt);
  EXPECT_EQ(listings(), 1) << "the first reads of a store";
}

// ---------------------------------------------------------------- concurrency

TEST(IniFileConcurrency, WritersOfSeveralProcessesLoseNoKey) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  TempDir::WriteFile(file, "; shared by all\n[Common]\nstart=1\n");
  // In all 8 × 3 × 12 × 2 = 576 writes go to one file, half of them to keys of the writers' own
  // and half to the shared key "last".
  constexpr int kProcesses = 8, kKeys = 12, kRounds = 3;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool ok = true;
      // Eight writers share three sections, so some also change the same section: writers 0, 3 and
      // 6 all use "Writer0".
      std::string section = "Writer" + std::to_string(p % 3);
      for (int round = 0; round < kRounds; ++round) {
        for (int k = 0; k < kKeys; ++k) {
          std::string key = "p" + std::to_string(p) + "k" + std::to_string(k);
          // The write stands before "&& ok" so that it is still made after an earlier one failed;
          // the other way round the rest would be skipped.
          ok = Write(file, section, key, std::to_string(round)) && ok;
          ok = Write(file, "Common", "last", key) && ok;
        }
      }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t child : children) EXPECT_EQ(WaitFor(child), 0);

  std::string text = TempDir::ReadFile(file);
  for (int p = 0; p < kProcesses; ++p) {
    std::string section = "Writer" + std::to_string(p % 3);
    for (int k = 0; k < kKeys; ++k) {
      std::string key = "p" + std::to_string(p) + "k" + std::to_string(k);
      // Each key must hold the number of the last round, 2. An update lost to another process
      // would show as a missing key or as an older number.
      EXPECT_EQ(FindIniValue(text, section, key), std::to_string(kRounds - 1)) << key;
    }
  }
  EXPECT_EQ(FindIniValue(text, "Common", "start"), "1");
  // Which writer comes last is a matter of timing, so only the key's presence can be checked.
  EXPECT_TRUE(FindIniValue(text, "Common", "last").has_value());
  EXPECT_EQ(text.rfind("; shared by all\n[Common]\nstart=1\n", 0), 0u);
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"loader.ini"});
}

TEST(IniFileConcurrency, ReadersNeverSeeAHalfWrittenFile) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  // Both texts have the same size and differ throughout the value, so any mixture of old and new,
  // or a shortened file, matches neither. The size makes it more likely that a reader meets a
  // write under way.
  const std::string a(300000, 'a'), b(300000, 'b');
  const std::string with_a = "[Big]\nvalue=" + a + "\n[End]\nmark=1\n";
  const std::string with_b = "[Big]\nvalue=" + b + "\n[End]\nmark=1\n";
  TempDir::WriteFile(file, with_a);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool ok = true;
    // Round 0 writes b because the file starts with a. Each round thus changes the text; a write
    // of the same value would replace nothing and test nothing.
    for (int round = 0; round < 40; ++round)
      ok = Write(file, "Big", "value", round % 2 ? a : b) && ok;
    ::_exit(ok ? 0 : 1);
  }
  int reads = 0, torn = 0;
  int status = 0;
  // waitpid returns 0 while the child runs and collects it once it has ended, filling in the
  // status checked below.
  while (::waitpid(child, &status, WNOHANG) == 0) {
    // Reads the file directly, without the engine's lock or copy, as a foreign program would.
    std::string text = TempDir::ReadFile(file);
    ++reads;
    if (text != with_a && text != with_b) ++torn;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Guards against an empty success: had the child ended before the first look, no torn text could
  // have been seen.
  EXPECT_GT(reads, 0);
  EXPECT_EQ(torn, 0);
}

// ------------------------------------------------------- one read per start

TEST(IniFileCopy, FileIsReadOnceWhileItIsUnchanged) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  std::string text = "[Next]\nDate=1/2/03\nProgram=1\n[First]\nFirst=No\n[Programs]\nTotal=1\n";
  text += "[Filler]\n" + std::string(100000, 'f') + "\n[today]\nprogram=a\n";
  TempDir::WriteFile(file, text);
  // A file changed a moment ago may be read again because its time stamp cannot yet rule out
  // another change. That would add to the bytes counted below.
  LetTheFileAge();
  DateFormatSettings format;
  SettingsContext context{SystemProfileStore(), format, SystemClock()};

  IniFileTraffic before = IniFileTrafficSoFar();
  // Several settings objects, as one start opens them.
  for (int object = 0; object < 3; ++object) {
    TIniFile ini(file, context);
    EXPECT_EQ(ini.ReadString("First", "First", "Yes"), "No");
    EXPECT_EQ(ini.ReadInteger("Next", "Program", 0), 1);
    EXPECT_EQ(ini.ReadString("today", "program", ""), "a");
  }
  // Nine values through three objects, but the byte count equals one pass over the file, so all
  // were answered from a single copy.
  EXPECT_EQ(TrafficSince(before).bytes_read, text.size());

  // A write that changes the text: one replacement, written once, no read.
  TIniFile ini(file, context);
  ini.WriteString("Next", "Date", "1/3/03");
  EXPECT_EQ(ini.ReadString("Next", "Date", ""), "1/3/03");
  IniFileTraffic traffic = TrafficSince(before);
  // Still the same count: the write took its old text from the copy and did not read the file
  // again.
  EXPECT_EQ(traffic.bytes_read, text.size());
  EXPECT_EQ(traffic.replacements, 1u);
  // The new date is as long as the old one, so the bytes written equal the old size exactly.
  EXPECT_EQ(traffic.bytes_written, text.size());
  // "[Next]\n" takes 7 bytes, so the Date line has to start at offset 7.
  EXPECT_EQ(TempDir::ReadFile(file).find("Date=1/3/03\n"), 7u);

  // A write that changes nothing replaces nothing.
  ini.WriteInteger("Next", "Program", 1);
  EXPECT_EQ(TrafficSince(before).replacements, 1u);
  EXPECT_EQ(TrafficSince(before).bytes_written, text.size());
}

TEST(IniFileCopy, ChangesMadeByOthersAreSeen) {
  struct Case {
    const char* name;
    // Returns nothing because ASSERT macros leave the enclosing function by a plain return. A
    // failed one inside a change ends that change, not the test.
    std::function<void(const TempDir&, const std::string&)> change;
    std::optional<std::string> then;
  };
  const std::vector<Case> cases = {
      {"rewritten in place, longer",
       [](const TempDir&, const std::string& file) { TempDir::WriteFile(file, "[A]\nx=22\n"); },
       "22"},
      {"rewritten in place, same size",
       [](const TempDir&, const std::string& file) { TempDir::WriteFile(file, "[A]\nx=3\n"); },
       "3"},
      {"rewritten in place, same size, its modification time put back",
       [](const TempDir&, const std::string& file) {
         // Size, inode and modification time all end up as before, so the change time alone gives
         // the edit away. No call can set that one back; utimensat even moves it forward.
         struct stat before {};
         ASSERT_EQ(::stat(file.c_str(), &before), 0);
         TempDir::WriteFile(file, "[A]\nx=6\n");
         // utimensat takes the access time first and the modification time second.
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
       },
       "6"},
      {"replaced by a new file of the same size",
       [](const TempDir& dir, const std::string& file) {
         // Both files exist side by side before the rename, so their inode numbers must differ
         // even though the sizes are equal.
         TempDir::WriteFile(dir.File("new.ini"), "[A]\nx=4\n");
         fs::rename(dir.File("new.ini"), file);
       },
       "4"},
      {"replaced through the engine by another process",
       [](const TempDir&, const std::string& file) {
         // The parent's store learns nothing of a write made in the child, whose memory is
         // separate; it has to notice the new file by itself.
         pid_t child = ::fork();
         if (child == 0) ::_exit(Write(file, "A", "x", "5") ? 0 : 1);
         EXPECT_EQ(WaitFor(child), 0);
       },
       "5"},
      {"removed", [](const TempDir&, const std::string& file) { fs::remove(file); }, std::nullopt},
      {"a folder now",
       [](const TempDir&, const std::string& file) {
         fs::remove(file);
         fs::create_directory(file);
       },
       std::nullopt},
  };
  for (const Case& test : cases) {
    TempDir dir;
    std::string file = dir.File("loader.ini");
    TempDir::WriteFile(file, "[A]\nx=1\n");
    // Puts the coming change into a later time stamp tick than the file's creation. Within one
    // tick, a rewrite of the same size in place could leave all compared marks equal.
    LetTheFileAge();
    // Loads the copy that the change is meant to outdate; without it the second read would come
    // from the disk anyway.
    ASSERT_EQ(ReadIniFileValue(file, "A", "x"), "1") << test.name;
    test.change(dir, file);
    EXPECT_EQ(ReadIniFileValue(file, "A", "x"), test.then) << test.name;
  }
}

TEST(IniFileCopy, WriteStartsFromTheFileAsItIsUnderTheLock) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  TempDir::WriteFile(file, "[A]\nx=1\n");
  LetTheFileAge();
  ASSERT_EQ(ReadIniFileValue(file, "A", "x"), "1");
  // Another launcher's write, and a hand edit in place of the same length.
  pid_t child = ::fork();
  if (child == 0) ::_exit(Write(file, "B", "y", "2") ? 0 : 1);
  ASSERT_EQ(WaitFor(child), 0);
  // Based on the parent's old copy, this write would drop the section that the child added; the
  // expected text has both.
  ASSERT_TRUE(Write(file, "A", "x", "3"));
  EXPECT_EQ(TempDir::ReadFile(file), "[A]\nx=3\n\n[B]\ny=2\n");
  LetTheFileAge();
  ASSERT_EQ(ReadIniFileValue(file, "A", "x"), "3");
  TempDir::WriteFile(file, "[A]\nx=7\n\n[B]\ny=2\n");
  // The edit before it changed x from 3 to 7 without changing the size. Had the write started from
  // the copy, x would be back at 3 now.
  ASSERT_TRUE(Write(file, "B", "y", "4"));
  EXPECT_EQ(TempDir::ReadFile(file), "[A]\nx=7\n\n[B]\ny=4\n");
}

// ---------------------------------------------------------------- held lock

TEST(IniFileLock, HeldLockIsWaitedForABoundedTimeThenTheWriteGoesOnUnguarded) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  TempDir::WriteFile(file, "[A]\nx=1\n");
  LockHolder holder(file, LockHolder::Kind::kExclusive);  // flock loader.ini sleep 600

  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(Write(file, "A", "x", "2"));
  // The lower bound shows that the write really waited for the lock before it went on without it.
  EXPECT_GE(std::chrono::steady_clock::now() - start, kLockWaitLimit);
  EXPECT_EQ(TempDir::ReadFile(file), "[A]\nx=2\n");

  // The process has spent its wait on this file: later writes and reads go
  // on at once.
  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(Write(file, "A", "y", "3"));
  EXPECT_EQ(ReadValue(file, "A", "y"), "3");
  // A second wait would take the full limit; half of it leaves a slow machine some room and still
  // tells the two apart.
  EXPECT_LT(std::chrono::steady_clock::now() - start, kLockWaitLimit / 2);
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"loader.ini"});
}

TEST(IniFileLock, NewFileIsCreatedWhileItsFolderIsHeldLocked) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  // The lock is on the folder, not on the file, which does not exist yet. Only success is checked
  // here, not how long the write took.
  LockHolder holder(dir.path().string(), LockHolder::Kind::kExclusive);
  EXPECT_TRUE(Write(file, "A", "x", "1"));
  EXPECT_EQ(TempDir::ReadFile(file), "[A]\nx=1\n");
}

// ---------------------------------------------------------------- debris

// What killed writers leave, named as the file's and its journal's
// replacement files, goes at the next start, also one that only reads.
TEST(IniFileDebris, StartThatOnlyReadsSweepsDeadWritersFiles) {
  TempDir dir;
  std::string file = dir.File("loader.ini");
  TempDir::WriteFile(file, "[A]\nx=1\n");
  // Supplies a process number that belongs to no running process: the child has ended, and waiting
  // for it has also removed its zombie, which would still count as existing.
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(WaitFor(gone), 0);
  const std::string pid = std::to_string(gone);
  // The names carry the dead writer's process number. The second starts with two dots because the
  // pattern puts a dot before the name of the file it replaces, and the journal's name already
  // begins with one.
  for (const std::string& name :
       {".loader.ini.tmp-" + pid + "-1-ab", "..loader.ini.journal.tmp-" + pid + "-2-cd"}) {
    TempDir::WriteFile(dir.File(name), "[A]\nx=");
  }
  pid_t start = ::fork();
  ASSERT_GE(start, 0);
  // A plain read is enough to trigger the sweep, since this path is new to the store and the first
  // read settles the folder.
  if (start == 0) ::_exit(ReadValue(file, "A", "x") == "1" ? 0 : 1);
  EXPECT_EQ(WaitFor(start), 0);
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"loader.ini"});
}

// Writers killed at random moments of their writes: after every kill the
// file is whole (the old or the new text), and after the next write nothing
// but the settings file (and its other name) is left in the folder.
TEST(IniFileDebris, KilledWritersLeaveNothingAfterTheNextWrite) {
  struct Case {
    const char* name;
    bool unnamed_files;
    bool hard_link;
  };
  // The three ways in which a write can be cut off. For the second, the scripted disk denies files
  // without a name, so the engine has to use named ones, which a kill can leave behind.
  const Case cases[] = {{"unnamed replacement files", true, false},
                        {"named replacement files", false, false},
                        {"hard-linked file written in place", true, true}};
  // One MiB per value makes each write long enough for a random kill to fall inside it now and
  // then.
  const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
  const std::string with_a = "[Big]\nvalue=" + a + "\n[End]\nmark=1\n";
  const std::string with_b = "[Big]\nvalue=" + b + "\n[End]\nmark=1\n";
  std::mt19937 random(77);
  for (const Case& test : cases) {
    ScriptedDisk without_unnamed(WithoutUnnamedFiles());
    IniFiles files(IniAccess::kSettle, test.unnamed_files ? nullptr : &without_unnamed);
    TempDir dir;
    std::string file = dir.File("loader.ini");
    std::string journal = dir.File(".loader.ini.journal");
    TempDir::WriteFile(file, with_a);
    if (test.hard_link) {
      ASSERT_EQ(::link(file.c_str(), dir.File("second.ini").c_str()), 0);
    }
    int debris_seen = 0;
    for (int kill = 0; kill < 20; ++kill) {
      int ready[2];
      // The child reports through the pipe that it runs, so the random delay covers its writes and
      // not the time the fork takes.
      ASSERT_EQ(::pipe(ready), 0);
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(ready[0]);
        if (::write(ready[1], "r", 1) != 1) ::_exit(1);
        // Has no way out but the kill, so the child cannot fall through into the parent's part of
        // the loop. Alternating values make the writes change the file.
        for (int round = 0;; ++round) files.Write(file, "Big", "value", round % 2 ? a : b);
      }
      ::close(ready[1]);
      // The parent's write end is closed by now; if the child died before writing, the read would
      // return 0 and fail the test instead of blocking for good.
      char signal = 0;
      ASSERT_EQ(::read(ready[0], &signal, 1), 1);
      ::close(ready[0]);
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
      ::kill(child, SIGKILL);
      WaitFor(child);

      if (Entries(dir.path()).size() > (test.hard_link ? 2u : 1u)) ++debris_seen;
      // A file written in place may be torn until a journal left beside it
      // is settled, which the next access does.
      if (!test.hard_link || !fs::exists(journal)) {
        std::string text = TempDir::ReadFile(file);
        EXPECT_TRUE(text == with_a || text == with_b) << test.name << ", kill " << kill;
      }
      // The next start, one that only reads.
      pid_t start = ::fork();
      ASSERT_GE(start, 0);
      if (start == 0) {
        // Long values come back cut to 2047 bytes, so the comparison uses the same length of a and
        // b. This first read also settles a journal and sweeps debris, which the checks after it
        // rely on.
        std::optional<std::string> value = ReadIniFileValue(file, "Big", "value");
        ::_exit(value == a.substr(0, 2047) || value == b.substr(0, 2047) ? 0 : 1);
      }
      EXPECT_EQ(WaitFor(start), 0) << test.name << ", kill " << kill;
      std::string text = TempDir::ReadFile(file);
      EXPECT_TRUE(text == with_a || text == with_b) << test.name << ", kill " << kill;
      EXPECT_FALSE(fs::exists(journal)) << test.name << ", kill " << kill;
    }
    // In the parent this is the first use of the store, since the writes before were made by the
    // children on their own copies of it. It therefore starts by looking at the disk as the last
    // kill and start left it.
    ASSERT_TRUE(files.Write(file, "End", "mark", "2")) << test.name;
    std::set<std::string> expected = {"loader.ini"};
    if (test.hard_link) {
      expected.insert("second.ini");
      // Equal text under both names shows that the in-place writes and the settled journals kept
      // the names one file.
      EXPECT_EQ(TempDir::ReadFile(dir.File("second.ini")), TempDir::ReadFile(file));
    }
    EXPECT_EQ(Entries(dir.path()), expected) << test.name;
    EXPECT_EQ(ReadValue(file, "End", "mark"), "2");
    // Printed and not checked, because where a kill falls depends on timing; a count of 0 tells
    // that the run hardly tested the sweep.
    std::printf("%s: a kill left files behind %d times of 20\n", test.name, debris_seen);
  }
}

}  // namespace
