// Hostile settings files, one table: the built launcher started once on
// each, as a user would. Never a crash, never a hang (a start that does not
// end is killed); the error box where a write fails; nothing the file held
// is lost, and no temporary file is left beside it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/e2e/reliability/launcher_process.h"
#include "app/e2e/settings_text.h"
#include "app/e2e/started_programs_posix.h"
#include "settings/testing/folder_contents.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the start is expected to do with the file.
enum class Expect {
  kLaunch,    // reads it, makes the rotation launch and writes the rotation's values
  kSetup,     // finds no setup in it, writes the next launch date, opens the New User window
  kErrorBox,  // cannot write it: shows the error box, launches nothing, changes nothing
};

constexpr const char* kUnprivileged[] = {"setpriv", "--reuid=65534", "--regid=65534",
                                         "--clear-groups"};

// ---------------------------------------------------------------- helpers

std::string Utf16(std::string_view ascii, bool big_endian) {
  std::string text = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : ascii) {
    text += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return text;
}

// The text of a file: UTF-16 with a byte-order mark as its ASCII content.
std::string AsText(const std::string& bytes) {
  bool little = bytes.rfind("\xFF\xFE", 0) == 0, big = bytes.rfind("\xFE\xFF", 0) == 0;
  if (!little && !big) return bytes;
  std::string text;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i + (little ? 0 : 1)];
  return text;
}

// A literal's bytes, its NULs included.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// ---------------------------------------------------------------- the path's state

// What lies at the settings path: its kind, where a link points and the
// bytes of the regular file it ends in.
struct Snapshot {
  fs::file_type kind = fs::file_type::not_found;
  std::string link_target;
  std::optional<std::string> bytes;
  bool operator==(const Snapshot&) const = default;
};

Snapshot SnapshotOf(const std::string& path) {
  Snapshot snapshot;
  std::error_code error;
  snapshot.kind = fs::symlink_status(path, error).type();
  if (snapshot.kind == fs::file_type::symlink) snapshot.link_target = fs::read_symlink(path, error);
  if (fs::is_regular_file(fs::status(path, error))) snapshot.bytes = ReadBytes(path);
  return snapshot;
}

void GiveToNobody(const std::string& path, fs::perms mode) {
  ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0) << path;
  fs::permissions(path, mode);
}

// ---------------------------------------------------------------- the table

class HostileFile;

struct Row {
  const char* name;
  Expect expect;
  std::function<void(HostileFile&)> make;  // puts the hostile thing at the settings path
  bool unprivileged = false;               // started as the user nobody
};

// A start that has not ended by then hangs. Sanitizer builds on a busy
// machine start many times slower than a user's, and the largest file takes
// the longest; the bound only tells a hang from a slow start. It lies below
// the test's own limit in ctest, so that the test itself kills the hung
// launcher and shows what it wrote.
constexpr std::chrono::seconds kHangs = 200s;

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class HostileFile : public ::testing::TestWithParam<Row> {
 public:
  // A settings file after a confirmed setup, with two programs.
  std::string SetUpDone(const std::string& extra = "") const {
    return "[First]\nFirst=No\n[Programs]\nTotal=1\n0=" + first_ + "\n1=" + second_ + "\n" + extra;
  }
  void Write(const std::string& bytes) const { TempDir::WriteFile(settings_, bytes); }
  const std::string& Settings() const { return settings_; }
  const std::string& First() const { return first_; }
  std::string File(const std::string& name) const { return launcher_->File(name); }
  const std::string& Folder() const { return launcher_->Folder(); }

  /// Puts the launcher on a small file system of its own, with a settings file
  /// of SetUpDone(extra), and fills the rest to the last byte. Skips the row
  /// where no file system can be mounted.
  void OnAFullFileSystem(const std::string& extra);

  /// Another process holds an exclusive lock on the settings file.
  void HoldALock();

  /// The launcher's folder is sticky and everyone may write it (as /tmp),
  /// and another user (nobody) has planted a link there at the settings
  /// path, to a private file of the user who runs the launcher (root).
  void PlantAnotherUsersLink();

 protected:
  void SetUp() override {
    launcher_.emplace();
    Prepare();
  }
  void TearDown() override {
    if (lock_holder_ > 0) {
      ::kill(lock_holder_, SIGKILL);
      ::waitpid(lock_holder_, nullptr, 0);
    }
    launcher_.reset();
    if (!mount_point_.empty()) ::umount2(mount_point_.c_str(), MNT_DETACH);
  }

  void Prepare() {
    settings_ = launcher_->Settings();
    first_ = launcher_->AddRecorder("first");
    second_ = launcher_->AddRecorder("second");
  }

  std::size_t Starts(const std::string& program) const {
    // Called once the launcher has ended; a started program runs on after it.
    EXPECT_TRUE(WaitUntilNoneRuns({program})) << program << " runs on";
    std::string log = TempDir::ReadFile(program + ".log");
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
  }

  std::optional<LauncherFolder> launcher_;
  std::string settings_, first_, second_;
  std::string mount_point_;
  std::optional<TempDir> mount_parent_;
  std::optional<TempDir> private_;
  pid_t lock_holder_ = -1;
};

void HostileFile::OnAFullFileSystem(const std::string& extra) {
  mount_parent_.emplace();
  mount_point_ = mount_parent_->File("small");
  fs::create_directory(mount_point_);
  const auto launcher_size = fs::file_size(TOLVANE_LAUNCHER);
  const auto recorder_size = fs::file_size(TOLVANE_RECORDER);
  const std::string options =
      "size=" + std::to_string(launcher_size + 2 * recorder_size + (4 << 20)) + ",mode=0755";
  if (::mount("tmpfs", mount_point_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    std::string reason = std::strerror(errno);
    mount_point_.clear();
    GTEST_SKIP() << "no small file system could be mounted for this row (mount: " << reason
                 << "; it needs root, or CAP_SYS_ADMIN)";
  }
  launcher_.emplace(mount_point_);
  Prepare();
  Write(SetUpDone(extra));
  // Fill what is left, to the last byte.
  int filler = ::open(File("filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'x');
  while (::write(filler, block.data(), block.size()) > 0) {
  }
  while (::write(filler, "x", 1) > 0) {
  }
  EXPECT_EQ(errno, ENOSPC);
  ::close(filler);
}

void HostileFile::HoldALock() {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  lock_holder_ = ::fork();
  if (lock_holder_ == 0) {
    int fd = ::open(settings_.c_str(), O_RDONLY);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
    ::close(ready[0]);
    ::close(ready[1]);  // the lock is held
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte;
  while (::read(ready[0], &byte, 1) > 0) {
  }
  ::close(ready[0]);
  int fd = ::open(settings_.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the other process holds the lock";
  ::close(fd);
}

void HostileFile::PlantAnotherUsersLink() {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant a link of another user";
  private_.emplace();
  const std::string target = private_->File("private.ini");
  TempDir::WriteFile(target, SetUpDone());
  fs::permissions(target, fs::perms(0600));
  fs::permissions(Folder(), fs::perms(01777));
  fs::create_symlink(target, settings_);
  ASSERT_EQ(::lchown(settings_.c_str(), 65534, 65534), 0);
}

std::string ScriptFor(Expect expect) {
  switch (expect) {
    case Expect::kLaunch:
      return "";
    case Expect::kSetup:
      return "wait frmMain\nactivate frmNewUser\nwait frmNewUser\nkey Escape\n";
    case Expect::kErrorBox:
      return "box\nwait frmMain\nclose frmMain\n";
  }
  return "";
}

TEST_P(HostileFile, NeverCrashesNeverHangsLosesNothing) {
  const Row& row = GetParam();
  if (row.unprivileged && ::geteuid() != 0) {
    GTEST_SKIP() << "needs root to start the launcher as the user nobody";
  }
  row.make(*this);
  if (IsSkipped() || HasFatalFailure()) return;
  const Snapshot before = SnapshotOf(settings_);
  const std::set<std::string> entries = Entries(launcher_->Folder());

  LaunchOptions options;
  options.script = ScriptFor(row.expect);
  options.limit = kHangs;
  if (row.unprivileged) options.prefix.assign(std::begin(kUnprivileged), std::end(kUnprivileged));
  const auto start = std::chrono::steady_clock::now();
  const LaunchOutcome outcome = launcher_->Run(options);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "the start took " << seconds << " s\n";

  ASSERT_FALSE(outcome.hung) << "still running after " << kHangs.count() << " s";
  EXPECT_TRUE(launcher_->EndedCleanlyWith(outcome));

  const Snapshot after = SnapshotOf(settings_);
  EXPECT_EQ(after.kind, before.kind) << "the settings path keeps its kind";
  EXPECT_EQ(after.link_target, before.link_target);
  const std::string before_text = AsText(before.bytes.value_or(""));
  const std::string after_text = AsText(after.bytes.value_or(""));

  switch (row.expect) {
    case Expect::kErrorBox:
      EXPECT_EQ(outcome.boxes, "Tolvane Loader|Unable to write to " + settings_ + ".|1\n");
      EXPECT_TRUE(after == before) << "a failed write changes nothing";
      EXPECT_FALSE(fs::exists(first_ + ".log")) << "nothing is launched";
      break;
    case Expect::kSetup:
      EXPECT_EQ(outcome.boxes, "");
      ASSERT_TRUE(after.bytes.has_value());
      EXPECT_TRUE(KeepsEveryLine(before_text, after_text)) << "every line is kept";
      EXPECT_TRUE(Lookup(after_text, "Next", "Date").has_value()) << "the next launch date";
      EXPECT_FALSE(fs::exists(first_ + ".log")) << "nothing is launched on a first start";
      break;
    case Expect::kLaunch:
      EXPECT_EQ(Starts(first_), 1u) << "the rotation launch started slot 0";
      ASSERT_TRUE(after.bytes.has_value());
      EXPECT_EQ(after.bytes->substr(0, 2), before.bytes.value_or("").substr(0, 2))
          << "the file's first bytes, a byte-order mark, stay";
      EXPECT_TRUE(KeepsEveryLine(before_text, after_text)) << "every line is kept";
      EXPECT_EQ(Lookup(after_text, "today", "program"), first_);
      EXPECT_EQ(Lookup(after_text, "Next", "Program"), "1");
      break;
  }
  // Besides what was there, only the settings file (or the file its link
  // names), the decision's lock file and the started program's records may
  // have been added.
  const std::string link_target = fs::path(before.link_target).filename();
  for (const std::string& name : Entries(launcher_->Folder())) {
    bool expected = entries.count(name) || name == "tolvane-loader.ini" ||
                    name == ".tolvane-loader.ini.lock" || name == "first.log" ||
                    name == "first.record" || name == link_target;
    EXPECT_TRUE(expected) << name << " was left in the folder";
  }
}

const Row kRows[] = {
    // Contents.
    {"EmptyFile", Expect::kSetup, [](HostileFile& t) { t.Write(""); }},
    {"BlanksOnly", Expect::kSetup, [](HostileFile& t) { t.Write("  \t\n\n \r\n\x1a"); }},
    {"JunkBytesOnly", Expect::kSetup, [](HostileFile& t) { t.Write(RandomBytes(4096, 1)); }},
    {"JunkBytesAfterTheSettings", Expect::kLaunch,
     [](HostileFile& t) { t.Write(t.SetUpDone("[Junk]\n" + RandomBytes(4096, 2))); }},
    {"NulBytesOnly", Expect::kSetup, [](HostileFile& t) { t.Write(std::string(65536, '\0')); }},
    {"NulBytesInLines", Expect::kLaunch,
     [](HostileFile& t) { t.Write(t.SetUpDone(Bytes("[Other]\nkey=a\0b\n\0\0\0\nx\0=1\n"))); }},
    {"ControlCharacters", Expect::kLaunch,
     [](HostileFile& t) { t.Write(t.SetUpDone("[Other]\n\x01\x02=\x1b[31m\x7f\n\x1a\x1a\n")); }},
    {"HighBytesAndBrokenUtf8", Expect::kLaunch,
     [](HostileFile& t) {
       t.Write(t.SetUpDone("[\xC3\xA9t\xE9]\n\xFF\xFE=\xC3\n\xE2\x82=\xF0\x9F\n"));
     }},
    {"Utf8ByteOrderMark", Expect::kLaunch,
     [](HostileFile& t) { t.Write("\xEF\xBB\xBF" + t.SetUpDone()); }},
    {"CrLfLineEndings", Expect::kLaunch,
     [](HostileFile& t) {
       std::string text = t.SetUpDone("[Other]\nkey=value\n");
       for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) {
         text.insert(at, "\r");
       }
       t.Write(text);
     }},
    {"CrLineEndings", Expect::kLaunch,
     [](HostileFile& t) {
       std::string text = t.SetUpDone("[Other]\nkey=value\n");
       std::replace(text.begin(), text.end(), '\n', '\r');
       t.Write(text);
     }},
    {"NoLineEndingAtTheEnd", Expect::kLaunch,
     [](HostileFile& t) { t.Write(t.SetUpDone("[Other]\nkey=value")); }},
    {"QuotesAndBlanks", Expect::kLaunch,
     [](HostileFile& t) {
       t.Write("  [ First ]  \n First = No \n[Programs]\n Total = 1 \n 0 = \"" + t.First() +
               "\" \n\n; a comment\n");
     }},
    {"RepeatedSectionsAndKeys", Expect::kLaunch,
     [](HostileFile& t) {
       t.Write(
           t.SetUpDone("[First]\nFirst=Yes\n[Programs]\n0=/nonexistent\n[Next]\nProgram=0\n"
                       "Program=1\n"));
     }},
    {"NextDateThatIsNoDate", Expect::kLaunch,
     [](HostileFile& t) { t.Write(t.SetUpDone("[Next]\nDate=\xFF-13/45/-99999999\n")); }},
    {"LineOfAMegabyte", Expect::kLaunch,
     [](HostileFile& t) {
       t.Write(t.SetUpDone("[Other]\nlong=" + std::string(1 << 20, 'x') + "\n"));
     }},
    {"HundredMegabytes", Expect::kLaunch,
     [](HostileFile& t) {
       std::string text = t.SetUpDone("[Bulk]\n");
       const std::string line = std::string(4000, 'v');
       text.reserve(101 << 20);
       for (int i = 0; text.size() < (100u << 20); ++i) {
         text += "k" + std::to_string(i) + "=" + line + "\n";
       }
       t.Write(text);
     }},
    {"Utf16LittleEndian", Expect::kLaunch,
     [](HostileFile& t) { t.Write(Utf16(t.SetUpDone("[Other]\r\nkey=value\r\n"), false)); }},
    {"Utf16BigEndian", Expect::kLaunch,
     [](HostileFile& t) { t.Write(Utf16(t.SetUpDone("[Other]\r\nkey=value\r\n"), true)); }},
    {"HeldLock", Expect::kLaunch,
     [](HostileFile& t) {
       t.Write(t.SetUpDone());
       t.HoldALock();
     }},

    // What lies at the settings path.
    {"Directory", Expect::kErrorBox, [](HostileFile& t) { fs::create_directory(t.Settings()); }},
    {"Fifo", Expect::kErrorBox,
     [](HostileFile& t) { ASSERT_EQ(::mkfifo(t.Settings().c_str(), 0644), 0); }},
    {"Socket", Expect::kErrorBox,
     [](HostileFile& t) {
       sockaddr_un address{};
       address.sun_family = AF_UNIX;
       ASSERT_LT(t.Settings().size(), sizeof address.sun_path) << "the path fits a socket's";
       std::strcpy(address.sun_path, t.Settings().c_str());
       int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
       ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
       ::close(fd);
     }},
    {"SymbolicLinkLoop", Expect::kErrorBox,
     [](HostileFile& t) {
       fs::create_symlink("loop.ini", t.Settings());
       fs::create_symlink("tolvane-loader.ini", t.File("loop.ini"));
     }},
    {"DanglingSymbolicLink", Expect::kSetup,
     [](HostileFile& t) { fs::create_symlink("elsewhere.ini", t.Settings()); }},
    {"SymbolicLinkToAFolder", Expect::kErrorBox,
     [](HostileFile& t) {
       fs::create_directory(t.File("folder"));
       fs::create_symlink("folder", t.Settings());
     }},
    {"SymbolicLinkToDevNull", Expect::kErrorBox,
     [](HostileFile& t) { fs::create_symlink("/dev/null", t.Settings()); }},
    // Followed, it would make root write the private file: it reads as no
    // file, and the first write fails.
    {"AnotherUsersLinkInAStickyFolder", Expect::kErrorBox,
     [](HostileFile& t) { t.PlantAnotherUsersLink(); }},

    // Permissions, for the user nobody.
    {"UnreadableFile", Expect::kErrorBox,
     [](HostileFile& t) {
       t.Write(t.SetUpDone());
       GiveToNobody(t.Folder(), fs::perms(0755));
       GiveToNobody(t.Settings(), fs::perms::none);
     },
     true},
    {"ReadOnlyFile", Expect::kErrorBox,
     [](HostileFile& t) {
       t.Write(t.SetUpDone());
       GiveToNobody(t.Folder(), fs::perms(0755));
       GiveToNobody(t.Settings(), fs::perms(0444));
     },
     true},
    {"UnreadableFolder", Expect::kLaunch,
     [](HostileFile& t) {
       t.Write(t.SetUpDone());
       GiveToNobody(t.Settings(), fs::perms(0644));
       GiveToNobody(t.Folder(), fs::perms(0300));
     },
     true},
    {"ReadOnlyFolder", Expect::kErrorBox,
     [](HostileFile& t) {
       t.Write(t.SetUpDone());
       GiveToNobody(t.Settings(), fs::perms(0644));
       GiveToNobody(t.Folder(), fs::perms(0555));
     },
     true},
    {"ReadOnlyFolderWithoutTheFile", Expect::kErrorBox,
     [](HostileFile& t) { GiveToNobody(t.Folder(), fs::perms(0555)); }, true},

    // A file system without room.
    {"FullFileSystem", Expect::kErrorBox,
     [](HostileFile& t) { t.OnAFullFileSystem("[Other]\nkey=value\n"); }},
};

INSTANTIATE_TEST_SUITE_P(Table, HostileFile, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
