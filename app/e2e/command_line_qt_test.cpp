// The launcher's command-line options as a user meets them, on the built
// launcher in a folder of its own (Qt's offscreen platform, the test plugin
// playing the user, days under faketime): what --status forecasts is what
// the starts then really launch; --setup shows the saved programs and keeps
// the next launch date; --version and --help answer; an unknown argument
// changes nothing. And a launch that cannot start says so on standard error
// and to a notification service on a private session bus.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/e2e/launcher_environment_posix.h"
#include "app/e2e/launcher_exit.h"
#include "app/e2e/launcher_outcome_posix.h"
#include "app/e2e/settings_text.h"
#include "app/e2e/started_programs_posix.h"
#include "app/e2e/status_json.h"
#include "settings/file_folder_posix.h"
#include "settings/in_place_journal_posix.h"
#include "settings/testing/deep_folder_posix.h"
#include "settings/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Given to faketime as the launcher's clock. The second time is only 21 hours after the first but
// on the next calendar day, so it is the date that has to count, not the hours passed.
constexpr const char* kDay = "2030-01-02 12:00:00";
constexpr const char* kNextDay = "2030-01-03 09:00:00";
// The short dates around kDay in the C locale's m/d/yy.
constexpr const char* kToday = "1/2/30";
constexpr const char* kTomorrow = "1/3/30";
// Already past on kDay, for a launcher that was not started for a month.
constexpr const char* kLastMonth = "12/2/29";

/// A program started with its output in `output`; ended when the object goes.
class Background {
 public:
  Background(const std::vector<std::string>& command, const std::vector<std::string>& environment,
             const std::string& output) {
    // The pointers lead into the caller's strings, which need to last only until posix_spawnp
    // returns. Both lists must end with a null pointer.
    std::vector<char*> argv, envp;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Must come after descriptor 1 is opened on the file: it copies what 1 is at that moment, so
    // both streams end up in `output`.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The pid is not defined after a failed spawn, so it is set back to -1 for the destructor.
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Background() {
    // Needed before kill, which takes 0 and -1 to mean a whole group of processes rather than one.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // Waits for the real end, so that the process no longer uses its files when the test's folder
    // is removed, and leaves no zombie.
    waitpid(pid_, nullptr, 0);
  }
  // A copy would signal and wait for the same process a second time.
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

 private:
  pid_t pid_ = -1;
};

/// The launcher's own lines of standard error, without what Qt's offscreen
/// platform writes there ("This plugin does not support raise()").
std::string LaunchersOwnLines(const std::string& errors) {
  std::string own;
  for (const std::string& line : Lines(errors)) {
    // rfind with position 0 can match only at the start of the line, so this is a test for the
    // prefix.
    if (line.rfind("tolvane-loader: ", 0) == 0) own += line + "\n";
  }
  return own;
}

class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest() {
    fs::copy_file(TOLVANE_LAUNCHER, launcher);
    for (const std::string& program : {first, second, third}) {
      fs::copy_file(TOLVANE_RECORDER, program);
    }
    fs::create_directories(driver_folder);
    // The driver plugin runs inside the launcher and writes its log in this folder, and one test
    // starts the launcher as another user, who must be able to write here.
    fs::permissions(driver_folder, fs::perms::all);
  }

  void WriteSettings(const std::string& text) { TempDir::WriteFile(settings, text); }
  std::string SettingsText() { return TempDir::ReadFile(settings); }
  std::string Setting(const std::string& section, const std::string& key) {
    return Lookup(SettingsText(), section, key).value_or("<missing>");
  }
  std::string Programs() {
    return "[Programs]\nTotal=2\n0=" + first + "\n1=" + second + "\n2=" + third + "\n";
  }
  /// How many times each program has started, once the starts have come.
  std::vector<std::string> StartsSince(std::vector<size_t>& seen) {
    std::vector<std::string> started;
    const std::vector<std::string> programs = {first, second, third};
    // Called once the launcher has ended; the programs run on after it.
    EXPECT_TRUE(WaitUntilNoneRuns(programs)) << "a started program runs on";
    for (size_t i = 0; i < programs.size(); ++i) {
      size_t lines = Lines(TempDir::ReadFile(programs[i] + ".log")).size();
      for (; seen[i] < lines; ++seen[i]) started.push_back(programs[i]);
    }
    return started;
  }
  /// Waits for `program`'s `expected`-th start.
  bool Started(const std::string& program, size_t expected) {
    return WaitFor([&] { return Lines(TempDir::ReadFile(program + ".log")).size() >= expected; });
  }

  /// Runs the launcher with `arguments` on `day` (faketime; nullptr for the
  /// real date), the test plugin playing `script` when given.
  Outcome Run(const std::vector<std::string>& arguments, const char* day = kDay,
              const std::string& script = "", std::vector<std::string> extra_environment = {},
              std::vector<std::string> user_prefix = {}) {
    std::vector<std::string> command = {launcher};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command = OnDay(day, user_prefix, command);

    std::vector<std::string> environment = LauncherEnvironmentWithoutDisplay();
    std::erase_if(environment, [](const std::string& variable) {
      return variable.rfind("LC_", 0) == 0 || variable.rfind("LANG=", 0) == 0 ||
             variable.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0 ||
             variable.rfind("XDG_RUNTIME_DIR=", 0) == 0;
    });
    environment.push_back("LC_ALL=C");
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back(std::string("QT_PLUGIN_PATH=") + TOLVANE_PLUGIN_PATH);
    if (!script.empty()) {
      TempDir::WriteFile(script_file, script);
      fs::remove(script_file + ".log");
      environment.push_back("QT_QPA_GENERIC_PLUGINS=tolvanedriver:" + script_file);
    }
    // An extra variable takes the place of the test's own.
    for (const std::string& extra : extra_environment) {
      const std::string name = extra.substr(0, extra.find('=') + 1);
      std::erase_if(environment,
                    [&](const std::string& variable) { return variable.rfind(name, 0) == 0; });
    }
    environment.insert(environment.end(), extra_environment.begin(), extra_environment.end());
    return Spawn(command, environment);
  }

  Outcome Spawn(const std::vector<std::string>& command,
                const std::vector<std::string>& environment) {
    std::string output_file = folder.File("stdout.txt");
    std::string error_file = folder.File("stderr.txt");
    std::vector<char*> argv, envp;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0666);
    posix_spawn_file_actions_addopen(&actions, 2, error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0666);
    // A group of its own, so that a launcher that never ends is ended with
    // whatever started it (faketime's wrapper runs it as its child).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = -1;
    int spawned = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    if (spawned != 0) return outcome;
    int status = 0;
    // A launcher that waits for a user nobody plays is ended after a minute.
    bool ended = WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }) ||
                 WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; });
    if (ended) {
      outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
      kill(-child, SIGKILL);
      waitpid(child, &status, 0);
    }
    outcome.output = TempDir::ReadFile(output_file);
    outcome.errors = TempDir::ReadFile(error_file);
    return outcome;
  }

  std::string DriverLog() { return TempDir::ReadFile(script_file + ".log"); }
  /// Whether a run ended with `expected`; if not, says why.
  ::testing::AssertionResult Ended(const Outcome& outcome, int expected = 0) const {
    return LauncherEndedWith(expected, outcome.exit_code, outcome.errors, settings);
  }

  // The folder must stay first: the paths below are built from it, and it is destroyed after them.
  TempDir folder;
  std::string launcher = folder.File("tolvane-loader");
  std::string settings = folder.File("tolvane-loader.ini");
  std::string first = folder.File("first");
  std::string second = folder.File("second");
  std::string third = folder.File("third");
  std::string driver_folder = folder.File("driver");
  std::string script_file = driver_folder + "/script";
};

// ------------------------------------------------------------- --status

struct StatusCase {
  // Printed beside the forecast when a launch differs from it, to tell which case failed.
  const char* name;
  std::string file;  // the settings file; "<none>": no file at all
};

// Begins with a null byte, so the table passes its length, sizeof less the closing null; a string
// made from the pointer alone would be empty.
constexpr char kHostile[] = "\x00\xff[Next\nDate=\x01\n=\n[[First]]\r\r\nProgram=\xfe\n";

// {P} stands for the [Programs] section of three programs.
const std::vector<StatusCase> kStatusCases = {
    {"no settings file", "<none>"},
    {"an empty file", ""},
    {"hostile bytes", std::string(kHostile, sizeof kHostile - 1)},
    {"set up, no date yet", "[First]\nFirst=No\n{P}[Next]\nProgram=0\n"},
    {"today's program still due",
     "[First]\nFirst=No\n{P}[Next]\nProgram=1\nDate=" + std::string(kToday) + "\n"},
    {"launched today", "[First]\nFirst=No\n{P}[Next]\nProgram=2\nDate=" + std::string(kTomorrow) +
                           "\n[today]\nprogram={second}\n"},
    {"a stale date",
     "[First]\nFirst=No\n{P}[Next]\nProgram=1\nDate=" + std::string(kLastMonth) + "\n"},
    {"a highest slot below the slot index",
     "[First]\nFirst=No\n{P}[Next]\nProgram=2\n"
     "[Programs]\nTotal=-1\n"},
    {"setup cancelled today",
     "[Next]\nDate=" + std::string(kTomorrow) + "\n[today]\nprogram={first}\n"},
    {"the day of the setup, after OK",
     "[First]\nFirst=No\n{P}[Next]\nProgram=0\nDate=" + std::string(kTomorrow) + "\n"},
    {"programs saved, the flag set back to Yes by hand",
     "[First]\nFirst=Yes\n{P}[Next]\nProgram=1\nDate=" + std::string(kToday) + "\n"},
};

class StatusForecast : public CommandLineTest, public ::testing::WithParamInterface<StatusCase> {
 protected:
  std::string Filled(std::string text) {
    for (auto [mark, value] : {std::pair<std::string, std::string>{"{P}", Programs()},
                               {"{first}", first},
                               {"{second}", second}}) {
      for (size_t at; (at = text.find(mark)) != std::string::npos;)
        text.replace(at, mark.size(), value);
    }
    return text;
  }
  /// --status --json on `day`, checked to have changed nothing.
  std::string Status(const char* day) {
    bool had_file = fs::exists(settings);
    std::string before = had_file ? SettingsText() : "";
    Outcome status = Run({"--status", "--json"}, day);
    EXPECT_TRUE(Ended(status));
    EXPECT_EQ(fs::exists(settings), had_file) << "--status creates no file";
    if (had_file) {
      EXPECT_TRUE(SettingsText() == before) << "--status writes nothing";
    }
    return status.output;
  }
  /// A start on `day`; the setup window, where it opens, is cancelled.
  Outcome Start(const char* day) {
    return Run({}, day, "wait frmMain\nactivate frmNewUser\nwait frmNewUser\nkey Escape\n");
  }
};

TEST_P(StatusForecast, TheNextStartsLaunchWhatStatusForecasts) {
  if (GetParam().file != "<none>") WriteSettings(Filled(GetParam().file));
  std::vector<size_t> seen(3, 0);

  std::string forecast = Status(kDay);
  ASSERT_THAT(forecast, StartsWith("{\"settings_file\":\"" + settings + "\""));
  std::optional<std::vector<std::string>> next_start = Launches(forecast, "next_start");
  std::optional<std::vector<std::string>> next_day = Launches(forecast, "next_day_first_start");
  ASSERT_TRUE(next_start && next_day) << forecast;

  // Every launch listed starts something: the empty text is not listed.
  ASSERT_TRUE(Ended(Start(kDay)));
  EXPECT_EQ(StartsSince(seen), *next_start) << GetParam().name << "\n" << forecast;

  ASSERT_TRUE(Ended(Start(kNextDay)));
  EXPECT_EQ(StartsSince(seen), *next_day) << GetParam().name << "\n" << forecast;
}

INSTANTIATE_TEST_SUITE_P(SettingsFiles, StatusForecast, ::testing::ValuesIn(kStatusCases));

// A settings file root keeps in root's folder (mode 755), the launcher run
// as another user: --status, which writes nothing, says which start stops
// at the error box, what it launched before, and whether it then ends or
// keeps the Loading window up; the starts then do just that.
struct UnwritableCase {
  const char* name;
  std::string file;  // as in kStatusCases
  bool shows_box;
};

const std::vector<UnwritableCase> kUnwritableCases = {
    {"the very first start: no New User window", "<none>", true},
    {"a stale date",
     "[First]\nFirst=No\n{P}[Next]\nProgram=1\nDate=" + std::string(kLastMonth) + "\n", true},
    {"today's program still due",
     "[First]\nFirst=No\n{P}[Next]\nProgram=1\nDate=" + std::string(kToday) + "\n", true},
    {"launched today: the repeat writes nothing",
     "[First]\nFirst=No\n{P}[Next]\nProgram=2\nDate=" + std::string(kTomorrow) +
         "\n[today]\nprogram={second}\n",
     false},
    {"setup cancelled today: the repeat, then the box",
     "[Next]\nDate=" + std::string(kTomorrow) + "\n[today]\nprogram={first}\n", true},
};

class UnwritableStatus : public CommandLineTest,
                         public ::testing::WithParamInterface<UnwritableCase> {
 protected:
  std::string Filled(std::string text) {
    for (auto [mark, value] : {std::pair<std::string, std::string>{"{P}", Programs()},
                               {"{first}", first},
                               {"{second}", second}}) {
      for (size_t at; (at = text.find(mark)) != std::string::npos;)
        text.replace(at, mark.size(), value);
    }
    return text;
  }
  Outcome AsNobody(const std::vector<std::string>& arguments, const std::string& script = "") {
    return Run(arguments, kDay, script, {},
               {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
};

std::map<std::string, std::string> Snapshot(const std::string& folder);

// The JSON object of `key` (the starts' objects hold no braces here).
std::string StartObject(const std::string& json, const std::string& key) {
  size_t at = json.find("\"" + key + "\":{");
  if (at == std::string::npos) return "";
  return json.substr(at, json.find('}', at) - at + 1);
}

TEST_P(UnwritableStatus, StatusSaysWhatAStartThatCannotWriteDoesAndWritesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to start the launcher as another user";
  const UnwritableCase& row = GetParam();
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  for (const std::string& program : {first, second, third}) {
    for (const char* suffix : {".log", ".record"}) {
      TempDir::WriteFile(program + suffix, "");
      ASSERT_EQ(chmod((program + suffix).c_str(), 0666), 0);
    }
  }
  if (row.file != "<none>") WriteSettings(Filled(row.file));
  Run({"--version"}, nullptr);  // makes the files the output goes to
  const std::map<std::string, std::string> before = Snapshot(folder.path().string());

  Outcome text = AsNobody({"--status"});
  ASSERT_TRUE(Ended(text));
  Outcome json = AsNobody({"--status", "--json"});
  ASSERT_TRUE(Ended(json));
  EXPECT_EQ(Snapshot(folder.path().string()), before) << "--status wrote nothing";
  const std::string next_start = StartObject(json.output, "next_start");
  std::optional<std::vector<std::string>> launches = Launches(json.output, "next_start");
  ASSERT_TRUE(launches) << json.output;
  const std::string box = "Unable to write to " + settings + ".";
  const bool stops = next_start.find("\"write_error\":\"" + box + "\"}") != std::string::npos;
  const bool ends = next_start.find("\"ends_by_itself\":true") != std::string::npos;
  EXPECT_EQ(stops, row.shows_box) << next_start;
  EXPECT_EQ(text.output.find("The settings file cannot be written: the next start stops at the "
                             "error box \"" +
                             box + "\".\n") != std::string::npos,
            stops)
      << text.output;
  const size_t line_at = text.output.find("\nNext start: ");
  ASSERT_NE(line_at, std::string::npos) << text.output;
  const std::string line =
      text.output.substr(line_at, text.output.find('\n', line_at + 1) - line_at);
  EXPECT_EQ(line.find("stops at the error box \"" + box + "\"") != std::string::npos, stops)
      << line;
  for (const std::string& program : *launches) EXPECT_THAT(line, HasSubstr(program)) << line;

  // The start, played as the forecast says it goes: the box, and then the
  // Loading window closed by hand where the start does not end by itself.
  std::vector<size_t> seen(3, 0);
  const std::string script =
      stops ? std::string("box\n") + (ends ? "" : "visible frmMain\nclose frmMain\n") : "";
  Outcome start = AsNobody({}, script);
  ASSERT_TRUE(Ended(start)) << row.name;
  EXPECT_EQ(DriverLog(), stops ? "Tolvane Loader|" + box + "|1\n" : "") << row.name;
  for (const std::string& program : *launches) {
    ASSERT_TRUE(Started(program, 1)) << row.name;
  }
  EXPECT_EQ(StartsSince(seen), *launches) << row.name;
  EXPECT_EQ(fs::exists(settings), row.file != "<none>");
  if (row.file != "<none>") {
    EXPECT_TRUE(SettingsText() == Filled(row.file));
  }
}

INSTANTIATE_TEST_SUITE_P(RootsFolder, UnwritableStatus, ::testing::ValuesIn(kUnwritableCases));

TEST_F(CommandLineTest, StatusAsTextNamesTheProgramsTheDateAndTheNextStarts) {
  WriteSettings("[First]\nFirst=No\n" + Programs() + "[Next]\nProgram=2\nDate=" + kTomorrow +
                "\n[today]\nprogram=" + second + "\n");
  Outcome status = Run({"--status"});
  EXPECT_TRUE(Ended(status));
  EXPECT_EQ(LaunchersOwnLines(status.errors), "");
  EXPECT_THAT(status.output, HasSubstr("  3. \"" + third + "\"  <- next in rotation\n"));
  EXPECT_THAT(status.output, HasSubstr("Today's program: \"" + second + "\"\n"));
  EXPECT_THAT(status.output, HasSubstr("Next launch date: 1/3/30 (tomorrow"));
  EXPECT_THAT(status.output,
              HasSubstr("Next start: starts \"" + second + "\" again (today's program)\n"));
  EXPECT_THAT(status.output,
              HasSubstr("next day, after it: starts \"" + third + "\" (program 3 in rotation)\n"));

  fs::remove(settings);
  Outcome none = Run({"--status"}, nullptr);
  EXPECT_TRUE(Ended(none)) << "no display and no file: still an answer";
  EXPECT_THAT(none.output, HasSubstr("Setup is still due"));
  EXPECT_FALSE(fs::exists(settings));
}

// Everything of a folder that a change would show: each name with its
// file's identity, links, mode, size, times and bytes (by their hash); but
// for the files the test's own runs write their output to.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name == "stdout.txt" || name == "stderr.txt") continue;
    struct stat status {};
    const std::string path = entry.path().string();
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    std::string seen =
        std::to_string(status.st_ino) + " " + std::to_string(status.st_nlink) + " " +
        std::to_string(status.st_mode) + " " + std::to_string(status.st_size) + " " +
        std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec) + " " +
        std::to_string(status.st_ctim.tv_sec) + "." + std::to_string(status.st_ctim.tv_nsec);
    if (S_ISREG(status.st_mode)) {
      seen += " " + std::to_string(std::hash<std::string>{}(TempDir::ReadFile(path)));
    }
    files[name] = seen;
  }
  struct stat status {};
  EXPECT_EQ(stat(folder.c_str(), &status), 0);
  files["."] =
      std::to_string(status.st_mtim.tv_nsec) + " " + std::to_string(status.st_ctim.tv_nsec);
  return files;
}

// A folder as a killed in-place write left it: the file torn halfway, its
// journal, a second name of the file, and a dead writer's temporary file.
// --status and --status --json show the text the next start will settle on
// and say that the write will be completed then, and change nothing at all.
TEST_F(CommandLineTest, StatusChangesNothingAndTellsOfAnInterruptedWrite) {
  const std::string old_text = "[First]\nFirst=No\n" + Programs() + "[Next]\nProgram=1\n";
  const std::string new_text = "[First]\nFirst=No\n" + Programs() + "[Next]\nProgram=2\n";
  const std::size_t half = old_text.size() - 3;
  WriteSettings(new_text.substr(0, half) + old_text.substr(half));
  const std::string second_name = folder.File("second-name.ini");
  ASSERT_EQ(link(settings.c_str(), second_name.c_str()), 0);
  struct stat status {};
  ASSERT_EQ(stat(settings.c_str(), &status), 0);
  TempDir::WriteFile(folder.File(".tolvane-loader.ini.journal"),
                     JournalHead(status.st_dev, status.st_ino, old_text.size(), new_text.size()) +
                         old_text + new_text);
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  TempDir::WriteFile(folder.File(".tolvane-loader.ini.tmp-" + std::to_string(gone) + "-1-ab"),
                     "[First]\n");
  Run({"--version"}, nullptr);  // makes the files the output goes to
  const std::map<std::string, std::string> before = Snapshot(folder.path().string());

  Outcome text = Run({"--status"}, nullptr);
  EXPECT_EQ(text.exit_code, 0) << text.errors;
  EXPECT_THAT(text.output, HasSubstr("  3. \"" + third + "\"  <- next in rotation\n"));
  EXPECT_THAT(text.output,
              HasSubstr("\nAn interrupted write will be completed at the next start.\n"));
  EXPECT_EQ(Snapshot(folder.path().string()), before);

  Outcome json = Run({"--status", "--json"}, nullptr);
  EXPECT_EQ(json.exit_code, 0) << json.errors;
  EXPECT_THAT(json.output, HasSubstr("\"slot_index\":2,"));
  EXPECT_THAT(json.output, HasSubstr("\"interrupted_write\":true,"));
  EXPECT_EQ(Snapshot(folder.path().string()), before);
}

// A journal that a second user put beside root's settings file in a sticky
// folder that everyone may write, pointing the rotation at a program of
// theirs, and a settings file that one put there before the first start:
// neither --status nor a start of root's uses them.
TEST_F(CommandLineTest, WhatASecondUserPutInASharedFolderIsNeverUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to be the first of two users";
  auto as_nobody = [](std::vector<std::string> command) {
    command.insert(command.begin(),
                   {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    return command;
  };
  const std::string shared = folder.File("shared");
  fs::create_directory(shared);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  launcher = shared + "/tolvane-loader";
  fs::copy_file(TOLVANE_LAUNCHER, launcher);
  settings = shared + "/tolvane-loader.ini";

  // A file planted before the owner's first start reads as none: setup is due.
  const std::string planted = folder.File("planted.ini");
  TempDir::WriteFile(planted, "[First]\nFirst=No\n[Programs]\nTotal=0\n0=" + second + "\n");
  ASSERT_EQ(chmod(planted.c_str(), 0644), 0);
  ASSERT_EQ(
      Spawn(as_nobody({"cp", planted, settings}), LauncherEnvironmentWithoutDisplay()).exit_code,
      0);
  Outcome none = Run({"--status", "--json"});
  EXPECT_THAT(none.output, HasSubstr("\"setup_due\":true"));
  EXPECT_THAT(none.output, Not(HasSubstr(second)));
  ASSERT_EQ(Spawn({"rm", "-f", settings}, LauncherEnvironmentWithoutDisplay()).exit_code, 0);

  // Root's own file, with a journal of the second user's that matches it.
  const std::string own = "[First]\nFirst=No\n[Programs]\nTotal=0\n0=" + first + "\n";
  const std::string theirs = "[First]\nFirst=No\n[Programs]\nTotal=0\n0=" + second + "\n";
  WriteSettings(own);
  ASSERT_EQ(link(settings.c_str(), (shared + "/second-name.ini").c_str()), 0);
  struct stat status {};
  ASSERT_EQ(stat(settings.c_str(), &status), 0);
  const std::string journal = folder.File("journal");
  TempDir::WriteFile(
      journal, JournalHead(status.st_dev, status.st_ino, own.size(), theirs.size()) + own + theirs);
  ASSERT_EQ(chmod(journal.c_str(), 0644), 0);
  ASSERT_EQ(Spawn(as_nobody({"cp", journal, shared + "/.tolvane-loader.ini.journal"}),
                  LauncherEnvironmentWithoutDisplay())
                .exit_code,
            0);

  Outcome forecast = Run({"--status", "--json"});
  EXPECT_THAT(forecast.output, HasSubstr("\"next_start\":{\"launches\":[\"" + first + "\"]"));
  EXPECT_THAT(forecast.output, HasSubstr("\"interrupted_write\":false"));
  std::vector<size_t> seen(3, 0);
  ASSERT_EQ(Run({}).exit_code, 0);
  ASSERT_TRUE(Started(first, 1));
  EXPECT_EQ(StartsSince(seen), std::vector<std::string>{first});
  EXPECT_EQ(Lookup(SettingsText(), "Programs", "0"), first);
}

// An executable whose full path is longer than the kernel can name,
// started by a relative path from a folder halfway down: the start reads
// and writes the settings file beside it and guards its decision there, and
// leaves nothing in the folder it was started from.
TEST_F(CommandLineTest, ADeepLauncherStartedByARelativePathKeepsItsSettingsBesideIt) {
  fs::create_directory(folder.File("deep"));
  const std::string bottom = MakeDeepFolder(folder.File("deep"), 4600, 0);
  ASSERT_FALSE(bottom.empty());
  const std::string halfway =
      bottom.substr(0, bottom.find('/', folder.path().string().size() + 2000));
  UniqueFd at = OpenFolder(AT_FDCWD, bottom);
  ASSERT_TRUE(at.valid());
  const std::string text = "[First]\nFirst=No\n" + Programs() + "[Next]\nProgram=0\n";
  auto put = [&](const char* name, const std::string& bytes, mode_t mode) {
    UniqueFd fd(openat(at.get(), name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    return fd.valid() &&
           write(fd.get(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  };
  ASSERT_TRUE(put("tolvane-loader", TempDir::ReadFile(TOLVANE_LAUNCHER), 0755));
  ASSERT_TRUE(put("tolvane-loader.ini", text, 0644));
  launcher = bottom.substr(halfway.size() + 1) + "/tolvane-loader";
  const auto before_in_halfway =
      std::distance(fs::directory_iterator(halfway), fs::directory_iterator());

  std::vector<size_t> seen(3, 0);
  Outcome start = Run({}, kDay, "", {}, {"sh", "-c", "cd \"$0\" && exec \"$@\"", halfway});
  ASSERT_EQ(start.exit_code, 0) << start.errors;
  EXPECT_EQ(LaunchersOwnLines(start.errors), "");
  ASSERT_TRUE(Started(first, 1));
  EXPECT_EQ(StartsSince(seen), std::vector<std::string>{first});

  UniqueFd opened(openat(at.get(), "tolvane-loader.ini", O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(opened.valid());
  std::string written(4096, '\0');
  written.resize(static_cast<size_t>(
      std::max<ssize_t>(0, read(opened.get(), written.data(), written.size()))));
  EXPECT_EQ(Lookup(written, "Next", "Date").value_or("<missing>"), kTomorrow) << written;
  struct stat lock {};
  EXPECT_EQ(fstatat(at.get(), ".tolvane-loader.ini.lock", &lock, AT_SYMLINK_NOFOLLOW), 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(halfway), fs::directory_iterator()),
            before_in_halfway)
      << "nothing written where the start began";
}

// -------------------------------------------------------------- --setup

TEST_F(CommandLineTest, SetupShowsTheSavedProgramsAndOkKeepsThemAndTheNextLaunchDate) {
  WriteSettings("[First]\nFirst=No\n" + Programs() + "[Next]\nProgram=0\n");
  ASSERT_TRUE(Ended(Run({})));  // today's launch: slot 0
  ASSERT_TRUE(Started(first, 1));
  const std::string date = Setting("Next", "Date");

  Outcome setup = Run({"--setup"}, kDay,
                      "wait frmNewUser\ntext Edit1\ntext Edit2\ntext Edit3\ntext Edit4\n"
                      "text SpinEdit1\nclick BitBtn1\nbox\n");
  ASSERT_TRUE(Ended(setup));
  EXPECT_EQ(DriverLog(), "Edit1=" + first + "\nEdit2=" + second + "\nEdit3=" + third +
                             "\nEdit4=Program 4 (disabled)\nSpinEdit1=3\n"
                             "Tolvane loader|You must now restart Quillfen Tolvane program "
                             "loader.  This will start tommorow|2\n");
  EXPECT_EQ(Setting("Programs", "0"), first);
  EXPECT_EQ(Setting("Programs", "2"), third);
  EXPECT_EQ(Setting("Programs", "Total"), "2");
  EXPECT_EQ(Setting("Programs", "3"), "<missing>") << "only the count's slots are written";
  EXPECT_EQ(Setting("Next", "Program"), "0") << "the rotation starts again at the first";
  EXPECT_EQ(Setting("Next", "Date"), date) << "the next launch date stays";

  ASSERT_TRUE(Ended(Run({})));
  EXPECT_TRUE(Started(first, 2)) << "a start later that day repeats today's program";
  ASSERT_TRUE(Ended(Run({}, kNextDay)));
  EXPECT_TRUE(Started(first, 3)) << "the next day starts the first program";
}

TEST_F(CommandLineTest, SetupBringsBackAllFiveSavedProgramsAndOkKeepsEachOne) {
  const std::string fourth = folder.File("fourth");
  const std::string fifth = folder.File("fifth program");
  WriteSettings("[First]\nFirst=No\n[Programs]\nTotal=4\n0=" + first + "\n1=" + second + "\n2=" +
                third + "\n3=" + fourth + "\n4=" + fifth + "\n[Next]\nDate=" + kTomorrow + "\n");
  Outcome setup = Run({"--setup"}, kDay,
                      "wait frmNewUser\ntext Edit1\ntext Edit2\ntext Edit3\ntext Edit4\n"
                      "text Edit5\ntext SpinEdit1\nclick BitBtn1\nbox\n");
  ASSERT_EQ(setup.exit_code, 0) << setup.errors;
  EXPECT_EQ(DriverLog(), "Edit1=" + first + "\nEdit2=" + second + "\nEdit3=" + third +
                             "\nEdit4=" + fourth + "\nEdit5=" + fifth +
                             "\nSpinEdit1=5\n"
                             "Tolvane loader|You must now restart Quillfen Tolvane program "
                             "loader.  This will start tommorow|2\n");
  EXPECT_EQ(Setting("Programs", "Total"), "4");
  EXPECT_EQ(Setting("Programs", "3"), fourth);
  EXPECT_EQ(Setting("Programs", "4"), fifth) << "the fifth box is saved back as it was shown";
  EXPECT_EQ(Setting("Next", "Date"), kTomorrow);
}

TEST_F(CommandLineTest, SetupWithNothingSavedShowsTheWindowsOwnTextsAndCancelWritesNothing) {
  Outcome setup = Run({"--setup"}, kDay,
                      "wait frmNewUser\ntext Edit1\ntext Edit5\ntext SpinEdit1\nkey Escape\n");
  ASSERT_TRUE(Ended(setup));
  EXPECT_EQ(DriverLog(), "Edit1=Program 1\nEdit5=Program 5\nSpinEdit1=5\n");
  EXPECT_FALSE(fs::exists(settings)) << "no decision ran, nothing was written";

  WriteSettings("[First]\nFirst=No\n" + Programs() + "[Next]\nDate=" + kTomorrow + "\n");
  const std::string before = SettingsText();
  for (const char* script :
       {"wait frmNewUser\nclick BitBtn2\n", "wait frmNewUser\nclose frmNewUser\n"}) {
    ASSERT_TRUE(Ended(Run({"--setup"}, kDay, script)));
    EXPECT_TRUE(SettingsText() == before) << script;
  }
}

TEST_F(CommandLineTest, SetupInAFolderThatCannotBeWrittenShowsTheErrorAndWritesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to start the launcher as another user";
  WriteSettings("[First]\nFirst=No\n" + Programs() + "[Next]\nDate=" + kTomorrow + "\n");
  fs::permissions(settings, fs::perms::owner_read | fs::perms::others_read);
  const std::string before = SettingsText();
  Outcome setup = Run({"--setup"}, kDay, "wait frmNewUser\nclick BitBtn1\nbox\nclick BitBtn2\n", {},
                      {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  ASSERT_TRUE(Ended(setup));
  EXPECT_EQ(DriverLog(), "Tolvane Loader|Unable to write to " + settings + ".|1\n");
  EXPECT_TRUE(SettingsText() == before);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 8)
      << "nothing left beside the file";
}

// ------------------------------------------------ --version, --help, others

TEST_F(CommandLineTest, VersionAndHelpAnswerWithoutADisplayAndTouchNothing) {
  Outcome version = Run({"--version"}, nullptr);
  EXPECT_TRUE(Ended(version));
  EXPECT_EQ(version.output, "tolvane-loader " TOLVANE_EXPECTED_VERSION "\n");
  Outcome help = Run({"--help"}, nullptr);
  EXPECT_TRUE(Ended(help));
  EXPECT_THAT(help.output, HasSubstr("--setup"));
  EXPECT_THAT(help.output, HasSubstr("--status --json"));
  EXPECT_FALSE(fs::exists(settings));
}

TEST_F(CommandLineTest, AnUnknownArgumentStartsAsWithout) {
  WriteSettings("[First]\nFirst=No\n" + Programs() + "[Next]\nProgram=1\n");
  Outcome start = Run({"--minimized", "-x", "/autostart"});
  ASSERT_TRUE(Ended(start));
  EXPECT_EQ(start.output, "");
  EXPECT_TRUE(Started(second, 1));
  EXPECT_EQ(Setting("Next", "Program"), "2");
  EXPECT_EQ(Setting("Next", "Date"), kTomorrow);
  EXPECT_EQ(Setting("today", "program"), second);
}

// --------------------------------------------- a launch that cannot start

class LaunchNoticeTest : public CommandLineTest {
 protected:
  /// A session bus of its own, with the stand-in notification service on
  /// it, started with `options`.
  void StartBus(std::vector<std::string> options = {}) {
    std::string address_file = folder.File("bus-address");
    bus_ = std::make_unique<Background>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                 "--print-address=1"},
        LauncherEnvironmentWithoutDisplay(), address_file);
    ASSERT_TRUE(WaitFor([&] { return !Lines(TempDir::ReadFile(address_file)).empty(); }));
    address_ = "DBUS_SESSION_BUS_ADDRESS=" + Lines(TempDir::ReadFile(address_file))[0];
    std::vector<std::string> environment = LauncherEnvironmentWithoutDisplay();
    environment.push_back(address_);
    std::vector<std::string> service = {TOLVANE_NOTIFICATION_SERVICE, notifications};
    service.insert(service.end(), options.begin(), options.end());
    service_ = std::make_unique<Background>(service, environment, folder.File("service-output"));
    ASSERT_TRUE(WaitFor([&] { return TempDir::ReadFile(notifications) == "ready\n"; }))
        << TempDir::ReadFile(folder.File("service-output"));
  }

  /// A session bus of its own on which the stand-in notification service is
  /// only activatable: the bus starts it for a message that asks for it.
  void StartBusWithAnActivatableService() {
    const std::string services = folder.File("services");
    fs::create_directories(services);
    // An activated service learns the bus's address as DBUS_STARTER_ADDRESS.
    TempDir::WriteFile(
        services + "/org.freedesktop.Notifications.service",
        "[D-BUS Service]\nName=org.freedesktop.Notifications\n"
        "Exec=/bin/sh -c 'echo $$ > \"$2\"; DBUS_SESSION_BUS_ADDRESS=$DBUS_STARTER_ADDRESS exec "
        "\"$0\" \"$1\"' " TOLVANE_NOTIFICATION_SERVICE " " +
            notifications + " " + activated_service_pid_ + "\n");
    const std::string config = folder.File("bus.conf");
    TempDir::WriteFile(config,
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                       "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                       "busconfig.dtd\">\n<busconfig><type>session</type>"
                       "<listen>unix:tmpdir=/tmp</listen><servicedir>" +
                           services +
                           "</servicedir><policy context=\"default\"><allow "
                           "send_destination=\"*\" eavesdrop=\"true\"/><allow "
                           "eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    std::string address_file = folder.File("bus-address");
    bus_ = std::make_unique<Background>(
        std::vector<std::string>{"dbus-daemon", "--config-file=" + config, "--nofork",
                                 "--nopidfile", "--print-address=1"},
        LauncherEnvironmentWithoutDisplay(), address_file);
    ASSERT_TRUE(WaitFor([&] { return !Lines(TempDir::ReadFile(address_file)).empty(); }))
        << TempDir::ReadFile(address_file);
    address_ = "DBUS_SESSION_BUS_ADDRESS=" + Lines(TempDir::ReadFile(address_file))[0];
  }

  ~LaunchNoticeTest() override {
    // A service the bus started is the bus's child, not ours, and it does
    // not end with the bus: it is ended here, by the number it wrote.
    const std::string pid = TempDir::ReadFile(activated_service_pid_);
    if (!pid.empty()) kill(static_cast<pid_t>(std::stol(pid)), SIGTERM);
  }

  std::string notifications = folder.File("notifications.txt");
  std::string activated_service_pid_ = folder.File("activated-service.pid");
  std::string address_;
  std::unique_ptr<Background> bus_;
  std::unique_ptr<Background> service_;
};

TEST_F(LaunchNoticeTest, AMissingProgramIsToldOnStandardErrorAndToTheNotificationService) {
  StartBus();
  const std::string missing = folder.File("gone/mail");
  WriteSettings("[First]\nFirst=No\n[Programs]\nTotal=1\n0=" + missing + "\n1=" + first + "\n");

  Outcome start = Run({}, kDay, "", {address_});
  EXPECT_TRUE(Ended(start));
  EXPECT_EQ(LaunchersOwnLines(start.errors),
            "tolvane-loader: cannot start \"" + missing +
                "\": no such file; to change your programs, run tolvane-loader "
                "--setup\n");
  ASSERT_TRUE(WaitFor([&] { return Lines(TempDir::ReadFile(notifications)).size() == 2; }));
  std::string notification = Lines(TempDir::ReadFile(notifications))[1];
  EXPECT_THAT(notification, StartsWith("Tolvane Loader|Tolvane Loader could not start a program|"));
  EXPECT_THAT(notification, HasSubstr("\"" + missing + "\" cannot start: no such file."));
  EXPECT_THAT(notification, HasSubstr("tolvane-loader --setup"));
  EXPECT_EQ(Setting("Next", "Program"), "1") << "the start went on as ever";
  EXPECT_EQ(Setting("today", "program"), missing);

  // A program that starts is no news.
  ASSERT_TRUE(Ended(Run({}, kNextDay, "", {address_})));
  EXPECT_TRUE(Started(first, 1));
  EXPECT_EQ(LaunchersOwnLines(TempDir::ReadFile(folder.File("stderr.txt"))), "");
  EXPECT_EQ(Lines(TempDir::ReadFile(notifications)).size(), 2u);
}

// The texts the launcher refuses to hand on, and how each is told: the
// notice and --status say the same words.
struct RefusedCase {
  const char* name;
  std::string command_text;  // {first}: the path of a program that starts
  const char* reason;
};

const std::vector<RefusedCase> kRefused = {
    {"a path that is not there", "{folder}/gone/mail", "no such file"},
    {"a typo of a name", "firefx", "no such program on PATH, and no such file"},
    {"a program with arguments", "{first} -fg red",
     "commands are opened whole: arguments are not supported (the program \"{first}\" alone "
     "would start)"},
    {"an option for the opener", "--version", "no such program on PATH, and no such file"},
};

TEST_F(LaunchNoticeTest, WhatCannotStartIsToldInTheWordsOfStatusAndNeverHandedToTheOpener) {
  StartBus();
  // A stand-in opener ahead on PATH: nothing may reach it but a file.
  const std::string opener = folder.File("opener/xdg-open");
  fs::create_directories(folder.File("opener"));
  fs::copy_file(TOLVANE_RECORDER, opener);
  const std::string path = "PATH=" + folder.File("opener") + ":" + std::getenv("PATH");
  const fs::path saved_folder = fs::current_path();
  fs::current_path(folder.path());

  size_t notices = 1;  // after "ready"
  for (const RefusedCase& row : kRefused) {
    std::string text = row.command_text, reason = row.reason;
    for (std::string* filled : {&text, &reason}) {
      for (auto [mark, value] : {std::pair<std::string, std::string>{"{first}", first},
                                 {"{folder}", folder.path().string()}}) {
        for (size_t at; (at = filled->find(mark)) != std::string::npos;)
          filled->replace(at, mark.size(), value);
      }
    }
    WriteSettings("[First]\nFirst=No\n[Programs]\nTotal=0\n0=" + text + "\n");
    Outcome status = Run({"--status", "--json"}, kDay, "", {address_, path});
    EXPECT_EQ(StartArray(status.output, "next_start", "cannot_start"),
              (std::vector<std::optional<std::string>>{reason}))
        << row.name << "\n"
        << status.output;

    Outcome start = Run({}, kDay, "", {address_, path});
    EXPECT_EQ(start.exit_code, 0) << row.name << "\n" << start.errors;
    EXPECT_EQ(LaunchersOwnLines(start.errors),
              "tolvane-loader: cannot start \"" + text + "\": " + reason +
                  "; to change your programs, run tolvane-loader --setup\n")
        << row.name;
    ++notices;
    ASSERT_TRUE(WaitFor([&] { return Lines(TempDir::ReadFile(notifications)).size() == notices; }))
        << row.name;
    EXPECT_THAT(Lines(TempDir::ReadFile(notifications)).back(),
                HasSubstr("\"" + text + "\" cannot start: " + reason + "."))
        << row.name;
  }

  // A file of an option's name goes to the opener, as a path; it is the
  // opener's first start, and its only one.
  TempDir::WriteFile(folder.File("--version"), "a document");
  WriteSettings("[First]\nFirst=No\n[Programs]\nTotal=0\n0=--version\n");
  Outcome start = Run({}, kDay, "", {address_, path});
  fs::current_path(saved_folder);
  EXPECT_EQ(start.exit_code, 0);
  EXPECT_EQ(LaunchersOwnLines(start.errors), "");
  ASSERT_TRUE(Started(opener, 1));
  EXPECT_EQ(Lines(TempDir::ReadFile(opener + ".record")),
            std::vector<std::string>{"fd0=/dev/null fd1=/dev/null fd2=/dev/null\t./--version"});
  EXPECT_FALSE(fs::exists(first + ".log")) << "a program given arguments is not started";
}

TEST_F(LaunchNoticeTest, ANotificationServiceThatNeverAnswersDoesNotHoldTheStart) {
  StartBus({"--never-answer"});
  const std::string missing = folder.File("gone/mail");
  WriteSettings("[First]\nFirst=No\n[Programs]\nTotal=0\n0=" + missing + "\n");

  Outcome start = Run({}, kDay, "", {address_});
  EXPECT_EQ(start.exit_code, 0) << "the launcher ended by itself\n" << start.errors;
  EXPECT_THAT(LaunchersOwnLines(start.errors), StartsWith("tolvane-loader: cannot start \""));
  // The service has the message, which it never answers.
  ASSERT_TRUE(WaitFor([&] { return Lines(TempDir::ReadFile(notifications)).size() == 2; }))
      << TempDir::ReadFile(notifications);
  EXPECT_THAT(Lines(TempDir::ReadFile(notifications))[1], StartsWith("asked|Tolvane Loader|"));
  EXPECT_EQ(Setting("Next", "Date"), kTomorrow);
}

TEST_F(LaunchNoticeTest, AServiceThatIsOnlyActivatableIsNotStartedForTheNotice) {
  StartBusWithAnActivatableService();
  WriteSettings("[First]\nFirst=No\n[Programs]\nTotal=0\n0=" + folder.File("gone/mail") + "\n");
  Outcome start = Run({}, kDay, "", {address_});
  EXPECT_EQ(start.exit_code, 0) << start.errors;
  EXPECT_THAT(LaunchersOwnLines(start.errors), StartsWith("tolvane-loader: cannot start \""));

  // Started now, by a message that asks for it, the service has nothing
  // queued from the launcher: it answers this message and logs nothing else.
  std::vector<std::string> environment = LauncherEnvironmentWithoutDisplay();
  environment.erase(std::remove_if(environment.begin(), environment.end(),
                                   [](const std::string& variable) {
                                     return variable.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0;
                                   }),
                    environment.end());
  environment.push_back(address_);
  Outcome asked =
      Spawn({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.Notifications",
             "/org/freedesktop/Notifications", "org.freedesktop.Notifications.GetCapabilities"},
            environment);
  ASSERT_EQ(asked.exit_code, 0) << asked.errors << "\nthe bus could not start the service";
  EXPECT_EQ(TempDir::ReadFile(notifications), "ready\n");
}

TEST_F(LaunchNoticeTest, WithoutASessionBusTheLineStillComesAndTheStartEndsAsBefore) {
  WriteSettings("[First]\nFirst=No\n[Programs]\nTotal=0\n0=" + folder.File("gone/mail") + "\n");
  Outcome start = Run({});
  EXPECT_TRUE(Ended(start));
  std::string own = LaunchersOwnLines(start.errors);
  EXPECT_THAT(own, StartsWith("tolvane-loader: cannot start \""));
  EXPECT_EQ(std::count(own.begin(), own.end(), '\n'), 1);
  EXPECT_EQ(Setting("Next", "Date"), kTomorrow);
}

}  // namespace
