// Many launchers at once under wine: a dozen starts of the built launcher
// let go at one moment on one settings file, in rounds that each begin as
// the first start of a day finds the file. The daily launch decision is
// guarded (a named mutex), so of each round's starts exactly one makes the
// rotation launch and every other one the repeat launch of the program it
// recorded; none launches the day before's program, and the file keeps
// every key.
//
// TOLVANE_LAUNCHER_ROUNDS sets the number of rounds (3 by default).

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/e2e/built_programs.h"
#include "app/e2e/launcher_exit.h"
#include "settings/testing/profile_file_win32.h"
#include "settings/testing/temp_dir.h"

namespace {

constexpr int kLaunchers = 12;
// Long enough for the slowest wine start; reached only when something is wrong.
constexpr DWORD kPatience = 120000;

int Rounds() {
  const char* rounds = std::getenv("TOLVANE_LAUNCHER_ROUNDS");
  return rounds ? std::max(1, std::atoi(rounds)) : 3;
}

std::vector<std::string> Lines(const std::string& file) {
  std::vector<std::string> lines;
  std::string text = TempDir::ReadFile(file);
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// The rotation launch and a repeat launch would start the same command
// text, so each round's program lies in the folder twice: as "P.exe" and as
// "'P.exe'", the quotes part of its name. The program slot holds "'P.exe'"
// in double quotes. A read drops one pair of quotes, so the rotation launch
// opens 'P.exe' and writes that as today's program, and a repeat launch,
// whose read drops the single quotes as well, opens P.exe. Both record
// their command line in launched.txt beside them. Names without a folder
// are opened in the launcher's working folder, the test's folder.
class ManyLaunchersUnderWine : public ::testing::Test {
 protected:
  struct Round {
    int rotation_launches = 0, repeat_launches = 0, yesterdays = 0, others = 0;
    int Launches() const { return rotation_launches + repeat_launches + yesterdays + others; }
  };

  void SetUp() override {
    ASSERT_TRUE(CopyFileA(LoaderExecutablePath().c_str(), loader_.c_str(), FALSE));
  }

  static std::string Program(int round) { return "program-" + std::to_string(round) + ".exe"; }
  // The name in single quotes. (Built up in place: GCC 12 warns wrongly of
  // an overlapping copy when the quotes are concatenated.)
  static std::string InQuotes(std::string name) {
    name.insert(name.begin(), '\'');
    name.push_back('\'');
    return name;
  }

  void PrepareRound(int round) {
    for (const std::string& name : {Program(round), InQuotes(Program(round))}) {
      ASSERT_TRUE(CopyFileA(LaunchRecorderPath().c_str(), folder_.File(name).c_str(), FALSE));
    }
    // The next launch date no longer tomorrow: missing in even rounds, days
    // ago in odd ones.
    std::string text = "[First]\r\nFirst=No\r\n[Programs]\r\nTotal=0\r\n0=\"";
    text += InQuotes(Program(round));
    text += "\"\r\n[Kept]\r\nkey=value\r\n[today]\r\nprogram=";
    text += round > 0 ? Program(round - 1) : std::string("none yet");
    text += "\r\n";
    if (round % 2 == 1) text += "[Next]\r\nDate=1/1/2020\r\nProgram=0\r\n";
    TempDir::WriteFile(settings_, text);
  }

  Round Count(int round, std::size_t before) {
    Round counted;
    const std::string rotation = InQuotes(Program(round));
    const std::string repeat = Program(round);  // looked for once the quoted name is not there
    const std::vector<std::string> lines = Lines(record_);
    for (std::size_t i = before; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (line.find(rotation) != std::string::npos) {
        ++counted.rotation_launches;
      } else if (line.find(repeat) != std::string::npos) {
        ++counted.repeat_launches;
      } else if (round > 0 && line.find(Program(round - 1)) != std::string::npos) {
        ++counted.yesterdays;
      } else {
        ++counted.others;
      }
    }
    return counted;
  }

  Round RunRound(int round) {
    PrepareRound(round);
    const std::size_t before = Lines(record_).size();
    // Made suspended and let go together.
    std::vector<PROCESS_INFORMATION> starts(kLaunchers);
    for (PROCESS_INFORMATION& start : starts) {
      STARTUPINFOA startup{};
      startup.cb = sizeof startup;
      std::string command_line = "\"" + loader_ + "\"";
      EXPECT_TRUE(CreateProcessA(loader_.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                                 CREATE_SUSPENDED, nullptr, folder_.path().string().c_str(),
                                 &startup, &start));
    }
    for (PROCESS_INFORMATION& start : starts) ResumeThread(start.hThread);
    for (PROCESS_INFORMATION& start : starts) {
      std::optional<long long> exit_code;
      if (WaitForSingleObject(start.hProcess, kPatience) == WAIT_OBJECT_0) {
        DWORD code = 99;
        GetExitCodeProcess(start.hProcess, &code);
        exit_code = code;
      }
      EXPECT_TRUE(LauncherEndedWith(0, exit_code, std::nullopt, settings_));
      CloseHandle(start.hProcess);
      CloseHandle(start.hThread);
    }
    // The started programs run on by themselves: wait until each start's
    // launch has left its line (where one launched nothing, up to a limit).
    Round counted = Count(round, before);
    for (DWORD waited = GetTickCount();
         counted.Launches() < kLaunchers && GetTickCount() - waited < kPatience;) {
      Sleep(50);
      counted = Count(round, before);
    }
    return counted;
  }

  TempDir folder_;
  std::string loader_ = folder_.File("tolvane-loader.exe");
  std::string settings_ = folder_.File("tolvane-loader.ini");
  std::string record_ = folder_.File("launched.txt");
};

TEST_F(ManyLaunchersUnderWine, OneRotationLaunchADayAndEveryOtherStartRepeatsIt) {
  const int rounds = Rounds();
  Round total;
  int rounds_run = 0;
  for (int r = 0; r < rounds; ++r) {
    const Round round = RunRound(r);
    ++rounds_run;
    std::cout << "wine round " << r + 1 << ": " << round.rotation_launches
              << " rotation launch(es), " << round.repeat_launches
              << " repeat launch(es) of that program, " << round.yesterdays
              << " of the day before's program, " << round.others << " other launch(es), "
              << kLaunchers - round.Launches() << " start(s) without a launch\n";
    total.rotation_launches += round.rotation_launches;
    total.repeat_launches += round.repeat_launches;
    total.yesterdays += round.yesterdays;
    total.others += round.others;
    EXPECT_EQ(round.rotation_launches, 1) << "one rotation launch a day";
    EXPECT_EQ(round.repeat_launches, kLaunchers - 1)
        << "every other start repeats the program the rotation launch recorded";
    EXPECT_EQ(round.yesterdays, 0) << "no start launches the day before's program";
    EXPECT_EQ(round.others, 0) << TempDir::ReadFile(record_);
    EXPECT_EQ(ProfileValue(settings_, "today", "program"), Program(r)) << "its quotes dropped";
    EXPECT_EQ(ProfileValue(settings_, "Next", "Program"), "0");
    EXPECT_EQ(ProfileValue(settings_, "Kept", "key"), "value");
    EXPECT_EQ(ProfileValue(settings_, "First", "First"), "No");
    if (HasFailure()) break;
  }
  std::cout << "wine, " << rounds_run << " round(s) of " << kLaunchers
            << " launchers: " << total.rotation_launches << " rotation launch(es), "
            << total.repeat_launches << " repeat launch(es) of the day's program, "
            << total.yesterdays << " of the day before's program, " << total.others
            << " other launch(es)\n";
}

}  // namespace
