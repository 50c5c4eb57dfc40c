// Many launchers at once: 30 starts of the built launcher let go at one
// moment on one settings file, in rounds that each begin as the first start
// of a day finds the file, on tmpfs and on ext4. The
// daily launch decision is guarded across processes, so of each round's
// starts exactly one makes the rotation launch and every other one waits
// for it and then makes the repeat launch of the program it recorded; none
// launches the day before's program. The file keeps every key and every
// other section, and nothing but the decision's lock file is left beside it.
//
// TOLVANE_LAUNCHER_ROUNDS sets the number of rounds (3 by default;
// `make long-launchers` runs 30 and prints the counts of every round).
// Both file systems are mounted for the test (ext4 from an image on a loop
// device), which needs root; without it the test says so and is skipped.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/e2e/reliability/launcher_process.h"
#include "app/e2e/settings_text.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kLaunchers = 30;
// Today's program before the first round: nothing that can start.
constexpr const char* kNoProgramYet = "none yet";

int Rounds() {
  const char* rounds = std::getenv("TOLVANE_LAUNCHER_ROUNDS");
  return rounds ? std::max(1, std::atoi(rounds)) : 3;
}

std::vector<std::string> Lines(const std::string& file) {
  std::vector<std::string> lines;
  std::string text = fs::exists(file) ? TempDir::ReadFile(file) : "";
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Sections of somebody else's, kept by every start.
std::string OtherSections() {
  std::string text = "; kept by hand\n";
  for (int s = 0; s < 8; ++s) {
    text += "\n[Other" + std::to_string(s) + "]\n";
    for (int k = 0; k < 10; ++k) {
      text += "key" + std::to_string(k) + "=value " + std::to_string(s * 10 + k) + "\n";
    }
  }
  return text;
}

// A file system mounted for the test in a folder of its own.
class MountedFolder {
 public:
  /// Mounts `kind` ("tmpfs" or "ext4"); Failure() says why it could not.
  explicit MountedFolder(const std::string& kind) : point_(parent_.File(kind)) {
    fs::create_directory(point_);
    if (kind == "tmpfs") {
      if (::mount("tmpfs", point_.c_str(), "tmpfs", 0, "size=256m,mode=0755") != 0) {
        failure_ = std::string("mount: ") + std::strerror(errno);
      }
    } else {
      const std::string image = parent_.File("ext4.img");
      const std::string commands = "truncate -s 256M '" + image + "' && mkfs.ext4 -q -F '" + image +
                                   "' && mount -t ext4 -o loop '" + image + "' '" + point_ + "'";
      if (std::system((commands + " 2>/dev/null").c_str()) != 0) {
        failure_ = "truncate, mkfs.ext4 and mount -o loop did not make it";
      }
    }
    mounted_ = failure_.empty();
  }
  ~MountedFolder() {
    if (mounted_) ::umount2(point_.c_str(), MNT_DETACH);
  }
  MountedFolder(const MountedFolder&) = delete;
  MountedFolder& operator=(const MountedFolder&) = delete;

  const std::string& Point() const { return point_; }
  const std::string& Failure() const { return failure_; }

 private:
  TempDir parent_;
  std::string point_;
  std::string failure_;
  bool mounted_ = false;
};

// What one round's starts launched. The rotation launch and a repeat launch
// would start the same command text, so the program slot holds the round's
// program's path in double quotes inside single quotes. A read drops one
// pair of quotes, so the rotation launch hands the path in double quotes to
// the launch call, which is no program, file or URL: it cannot start, and
// the start says so on standard error. It writes that text as today's
// program, and a repeat launch, whose read drops the double quotes, starts
// the program itself. Each round has a program of its own, so a start that
// launches an earlier round's program shows.
struct Round {
  std::size_t rotation_launches = 0;  // told, the round's program in quotes
  std::size_t repeat_launches = 0;    // the round's program
  std::size_t yesterdays = 0;         // an earlier round's program
  std::size_t others = 0;             // the opener, or anything else told
  std::vector<std::string> streams;   // "fd0=... fd1=... fd2=..." of every launch
  std::string standard_errors;        // what the starts wrote there

  std::size_t Launches() const { return rotation_launches + repeat_launches + yesterdays + others; }
};

class ManyLaunchers : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "needs root to mount " << GetParam() << " for the test";
    }
    mounted_.emplace(GetParam());
    if (!mounted_->Failure().empty()) {
      GTEST_SKIP() << "no " << GetParam() << " could be mounted (" << mounted_->Failure() << ")";
    }
    folder_.emplace(mounted_->Point());
    fs::create_directory(folder_->File("bin"));
    fs::copy_file(TOLVANE_RECORDER, Opener());
  }
  void TearDown() override { folder_.reset(); }

  std::string Opener() const { return folder_->File("bin/xdg-open"); }
  std::string Program(int round) const { return folder_->File("program-" + std::to_string(round)); }

  // The settings of round `round`, as the first start of a new day finds
  // them: its program in slot 0, the day before's as today's program, and a
  // next launch date that is no longer tomorrow: missing in even rounds
  // (which counts as today), days ago in odd ones (which every start that
  // comes first sets to today before its rotation launch).
  void PrepareRound(int round) {
    if (!fs::exists(Program(round))) folder_->AddRecorder("program-" + std::to_string(round));
    original_ = "[First]\nFirst=No\n[Programs]\nTotal=0\n0='\"" + Program(round) + "\"'\n" +
                OtherSections() + "[today]\nprogram=\"" +
                (round > 0 ? Program(round - 1) : std::string(kNoProgramYet)) + "\"\n";
    if (round % 2 == 1) original_ += "[Next]\nDate=1/1/20\nProgram=0\n";
    TempDir::WriteFile(folder_->Settings(), original_);
  }

  Round Count(int round, std::size_t opener_before, const std::vector<std::size_t>& before,
              const std::vector<std::string>& standard_errors) const {
    Round counted;
    const std::vector<std::string> opened = Lines(Opener() + ".record");
    for (std::size_t i = opener_before; i < opened.size(); ++i) {
      counted.streams.push_back(opened[i].substr(0, opened[i].find('\t')));
      ++counted.others;
    }
    const std::string told = "tolvane-loader: cannot start \"";
    for (const std::string& errors : standard_errors) {
      for (std::size_t at = 0; (at = errors.find(told, at)) != std::string::npos; ++at) {
        const std::string text = errors.substr(at + told.size());
        if (text.rfind("\"" + Program(round) + "\"\": ", 0) == 0) {
          ++counted.rotation_launches;
        } else if (text.rfind(std::string(kNoProgramYet) + "\": ", 0) == 0) {
          ++counted.yesterdays;  // the first round's day before had none
        } else {
          ++counted.others;
        }
      }
    }
    for (int r = 0; r <= round; ++r) {
      const std::vector<std::string> started = Lines(Program(r) + ".record");
      for (std::size_t i = before[r]; i < started.size(); ++i) {
        counted.streams.push_back(started[i].substr(0, started[i].find('\t')));
        (r == round ? counted.repeat_launches : counted.yesterdays)++;
      }
    }
    return counted;
  }

  Round RunRound(int round) {
    PrepareRound(round);
    const std::size_t opener_before = Lines(Opener() + ".record").size();
    std::vector<std::size_t> before;
    for (int r = 0; r <= round; ++r) before.push_back(Lines(Program(r) + ".record").size());

    LaunchOptions options;
    options.limit = 120s;

    const char* path = std::getenv("PATH");
    options.environment.push_back("PATH=" + folder_->File("bin") + ":" +
                                  (path ? path : "/usr/bin"));
    // The rotation launch's notice goes to standard error only: no session
    // bus is named.
    options.environment.push_back("DBUS_SESSION_BUS_ADDRESS=");
    options.environment.push_back("XDG_RUNTIME_DIR=");
    StartGate gate;
    std::vector<pid_t> launchers;
    for (int i = 0; i < kLaunchers; ++i) launchers.push_back(folder_->Start(options, &gate, i));
    gate.Open();
    std::vector<std::string> each_standard_error;
    std::string standard_errors;
    for (int i = 0; i < kLaunchers; ++i) {
      LaunchOutcome outcome = folder_->Wait(launchers[i], options, i);
      EXPECT_TRUE(folder_->EndedCleanlyWith(outcome)) << "start " << i;
      // The sanitizer build warns where a launch leaves the C library's
      // ways (a process made in the caller's memory on a stack of its own).
      EXPECT_EQ(outcome.standard_error.find("ASan"), std::string::npos) << outcome.standard_error;
      each_standard_error.push_back(outcome.standard_error);
      if (!outcome.standard_error.empty()) {
        standard_errors += "start " + std::to_string(i) + ": " + outcome.standard_error + "\n";
      }
    }
    // The started programs run on by themselves: wait until each start's
    // launch has left its record (or, where a start launched nothing, up to
    // a generous limit).
    Round counted = Count(round, opener_before, before, each_standard_error);
    for (int waited = 0; counted.Launches() < std::size_t{kLaunchers} && waited < 1500; ++waited) {
      std::this_thread::sleep_for(20ms);
      counted = Count(round, opener_before, before, each_standard_error);
    }
    counted.standard_errors = standard_errors;
    return counted;
  }

  void ExpectTheFileWhole(int rounds) {
    const std::string text = TempDir::ReadFile(folder_->Settings());
    EXPECT_TRUE(IsWellFormed(text)) << text;
    EXPECT_TRUE(KeepsEveryLine(original_, text)) << "every key and every other section is kept";
    EXPECT_EQ(Lookup(text, "First", "First"), "No");
    EXPECT_EQ(Lookup(text, "Programs", "0"), "'\"" + Program(rounds - 1) + "\"'");
    EXPECT_EQ(Lookup(text, "today", "program"), Program(rounds - 1));
    EXPECT_EQ(Lookup(text, "Next", "Program"), "0");
    EXPECT_NE(Lookup(text, "Next", "Date").value_or(""), "");
    std::set<std::string> expected = {"tolvane-loader", "tolvane-loader.ini",
                                      ".tolvane-loader.ini.lock", "bin", "lost+found"};
    for (int r = 0; r < rounds; ++r) {
      for (const char* suffix : {"", ".log", ".record"}) {
        expected.insert("program-" + std::to_string(r) + suffix);
      }
    }
    for (const auto& entry : fs::directory_iterator(folder_->Folder())) {
      EXPECT_TRUE(expected.count(entry.path().filename()))
          << entry.path().filename() << " was left in the folder";
    }
  }

  std::optional<MountedFolder> mounted_;
  std::optional<LauncherFolder> folder_;
  std::string original_;
};

TEST_P(ManyLaunchers, OneRotationLaunchADayAndEveryOtherStartRepeatsIt) {
  const int rounds = Rounds();
  std::string figures;
  Round total;
  int rounds_run = 0;
  for (int r = 0; r < rounds; ++r) {
    // On the real date: under faketime the started programs would load its
    // preload library, which now and then ends a program before its first
    // line (its shared memory object, named after the process number, left
    // behind by an earlier process of that number). A round that midnight
    // cuts through has two days in it and is run again.
    Round round;
    for (;;) {
      const auto day = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
      round = RunRound(r);
      if (std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) == day) break;
    }
    ++rounds_run;
    std::cout << GetParam() << " round " << r + 1 << ": " << round.rotation_launches
              << " rotation launch(es), " << round.repeat_launches
              << " repeat launch(es) of that program, " << round.yesterdays
              << " of an earlier day's program, " << round.others << " other launch(es), "
              << kLaunchers - static_cast<long>(round.Launches()) << " start(s) without a launch\n";
    total.rotation_launches += round.rotation_launches;
    total.repeat_launches += round.repeat_launches;
    total.yesterdays += round.yesterdays;
    total.others += round.others;
    figures +=
        std::to_string(round.rotation_launches) + "/" + std::to_string(round.repeat_launches) + " ";

    EXPECT_EQ(round.rotation_launches, 1u) << "one rotation launch a day";
    EXPECT_EQ(round.repeat_launches, std::size_t{kLaunchers - 1})
        << "every other start repeats the program the rotation launch recorded";
    EXPECT_EQ(round.yesterdays, 0u) << "no start launches the day before's program";
    EXPECT_EQ(round.others, 0u);
    EXPECT_EQ(round.Launches(), std::size_t{kLaunchers})
        << "every start launches once; what the starts wrote to standard error:\n"
        << round.standard_errors;
    for (const std::string& streams : round.streams) {
      EXPECT_EQ(streams, "fd0=/dev/null fd1=/dev/null fd2=/dev/null")
          << "a started program's standard streams";
    }
    ExpectTheFileWhole(r + 1);
    if (HasFailure()) break;
  }
  std::cout << GetParam() << ", " << rounds_run << " round(s) of " << kLaunchers
            << " launchers: " << total.rotation_launches << " rotation launch(es), "
            << total.repeat_launches << " repeat launch(es) of the day's program, "
            << total.yesterdays << " of an earlier day's program, " << total.others
            << " other launch(es)\n";
  RecordProperty("rotation_and_repeat_launches_per_round", figures);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, ManyLaunchers, ::testing::Values("tmpfs", "ext4"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
