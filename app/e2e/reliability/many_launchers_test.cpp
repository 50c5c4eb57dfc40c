// Many launchers at once: 30 starts of the built launcher let go at one
// moment on one settings file, a round a day. Nothing guards the daily
// launch decision against another start at the same moment, so several
// starts of one day may each make a rotation launch; what must hold is the
// file: it parses, keeps every key and every other section, and no
// temporary file is left beside it.
//
// TOLVANE_LAUNCHER_ROUNDS sets the number of rounds (3 by default;
// `make long-launchers` runs 30).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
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

int Rounds() {
  const char* rounds = std::getenv("TOLVANE_LAUNCHER_ROUNDS");
  return rounds ? std::max(1, std::atoi(rounds)) : 3;
}

std::size_t LineCount(const std::string& file) {
  std::string text = TempDir::ReadFile(file);
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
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

// A rotation launch and a repeat launch start the same command text, so
// the rotation's is written in a form that tells them apart: the program
// slot holds the program's path in double quotes inside single quotes. A
// read drops one pair of quotes, so the rotation launch hands the path in
// double quotes to the launch call, which is no executable and goes to the
// desktop's opener; it writes that text as today's program, and a repeat
// launch, whose read drops the double quotes, starts the program itself.
class ManyLaunchers : public ::testing::Test {
 protected:
  ManyLaunchers() {
    fs::create_directory(folder_.File("bin"));
    fs::copy_file(TOLVANE_RECORDER, opener_);
    original_ = "[First]\nFirst=No\n[Programs]\nTotal=0\n0='\"" + program_ + "\"'\n" +
                OtherSections() + "[today]\nprogram=\"" + program_ + "\"\n";
    TempDir::WriteFile(folder_.Settings(), original_);
  }

  struct Round {
    std::size_t rotation_launches = 0, repeat_launches = 0;
  };

  Round RunRound(const char* day) {
    const std::size_t rotations = LineCount(opener_ + ".log");
    const std::size_t repeats = LineCount(program_ + ".log");
    LaunchOptions options;
    options.day = day;
    options.limit = 120s;
    const char* path = std::getenv("PATH");
    options.environment.push_back("PATH=" + folder_.File("bin") + ":" + (path ? path : "/usr/bin"));

    StartGate gate;
    std::vector<pid_t> launchers;
    for (int i = 0; i < kLaunchers; ++i) launchers.push_back(folder_.Start(options, &gate, i));
    gate.Open();
    for (int i = 0; i < kLaunchers; ++i) {
      LaunchOutcome outcome = folder_.Wait(launchers[i], options, i);
      EXPECT_TRUE(outcome.EndedCleanly() && outcome.exit_code == 0)
          << "start " << i << ": exit code " << outcome.exit_code << "\n"
          << outcome.standard_error;
    }
    // The started programs run detached: wait until their records stop growing.
    Round round;
    for (int quiet = 0, waited = 0; quiet < 50 && waited < 1500; ++waited) {
      std::this_thread::sleep_for(20ms);
      Round now{LineCount(opener_ + ".log") - rotations, LineCount(program_ + ".log") - repeats};
      quiet = now.rotation_launches == round.rotation_launches &&
                      now.repeat_launches == round.repeat_launches
                  ? quiet + 1
                  : 0;
      round = now;
    }
    return round;
  }

  void ExpectTheFileWhole() {
    const std::string text = TempDir::ReadFile(folder_.Settings());
    EXPECT_TRUE(IsWellFormed(text)) << text;
    EXPECT_TRUE(KeepsEveryLine(original_, text)) << "every key and every other section is kept";
    EXPECT_EQ(Lookup(text, "First", "First"), "No");
    EXPECT_EQ(Lookup(text, "Programs", "0"), "'\"" + program_ + "\"'");
    EXPECT_EQ(Lookup(text, "today", "program"), program_);
    EXPECT_EQ(Lookup(text, "Next", "Program"), "0");
    EXPECT_NE(Lookup(text, "Next", "Date").value_or(""), "");
    const std::set<std::string> expected = {"tolvane-loader", "tolvane-loader.ini", "bin",
                                            "program", "program.log"};
    for (const auto& entry : fs::directory_iterator(folder_.Folder())) {
      EXPECT_TRUE(expected.count(entry.path().filename()))
          << entry.path().filename() << " was left in the folder";
    }
  }

  LauncherFolder folder_;
  const std::string program_ = folder_.AddRecorder("program");
  const std::string opener_ = folder_.File("bin/xdg-open");
  std::string original_;
};

TEST_F(ManyLaunchers, ThirtyAtOnceKeepEveryKeyAndLeaveNoDebris) {
  const int rounds = Rounds();
  std::vector<std::size_t> rotation_launches;
  for (int r = 0; r < rounds; ++r) {
    // Each round on the day after the last, so that every round begins with
    // the next launch date at today and its first starts make the rotation
    // launch.
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::year{2030} / 1 / 1} +
                                           std::chrono::days{r}};
    char day[32];
    std::snprintf(day, sizeof day, "%04d-%02u-%02u 12:00:00", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    Round round = RunRound(day);
    rotation_launches.push_back(round.rotation_launches);
    std::cout << "round " << r + 1 << ": " << round.rotation_launches << " rotation launch(es), "
              << round.repeat_launches << " repeat launch(es), "
              << kLaunchers - static_cast<long>(round.rotation_launches + round.repeat_launches)
              << " start(s) that launched nothing\n";
    EXPECT_GE(round.rotation_launches, 1u) << "the day's first starts make a rotation launch";
    // With the next launch date at today, no start writes it back to today,
    // so none can make a repeat launch and then a rotation launch as well.
    EXPECT_LE(round.rotation_launches + round.repeat_launches, std::size_t{kLaunchers})
        << "no start launches twice";
    ExpectTheFileWhole();
    if (HasFailure()) break;
  }
  std::string figures;
  for (std::size_t count : rotation_launches) figures += std::to_string(count) + " ";
  RecordProperty("rotation_launches_per_round", figures);
}

}  // namespace
