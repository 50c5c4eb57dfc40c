// The launcher's command-line options under wine, each run in a folder of
// its own with the launcher and recorder programs to launch: what --status
// forecasts is what the next start really launches; --setup shows the saved
// programs and keeps the next launch date; --version answers on standard
// output; an unknown argument changes nothing; --autostart makes and removes
// the shortcut in the Startup folder, and without a console answers, as a
// usage error does, in a box with a short title. Dates are the real ones;
// the tests write none themselves.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h:
#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/e2e/launcher_start_win32.h"
#include "app/e2e/message_box_win32.h"
#include "app/e2e/startup_shortcut_win32.h"
#include "app/e2e/status_json.h"
#include "base/wide_text_win32.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The temporary folders' paths, as std::filesystem spells them here.
std::wstring Wide(const std::string& ansi) { return WideFromAnsi(ansi); }

// A control's text in another process: asked for (WM_GETTEXT), since
// GetWindowText only reads another process's captions.
std::string ControlText(HWND control) {
  // A text of 2048 bytes or more is cut to what fits with its end mark, so this is enough for a
  // short edit box but puts a bound on a long message.
  char buffer[2048];
  DWORD_PTR length = 0;
  // The result of WM_GETTEXT, the number of characters copied, arrives in `length` and sizes the
  // string below. A zero return means a hung window, one gone, or no answer in time, and becomes a
  // text that no expected value equals.
  if (!SendMessageTimeoutA(control, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                           SMTO_ABORTIFHUNG, kPatience, &length)) {
    return "<no answer>";
  }
  return std::string(buffer, length);
}

// What one run gave: `exit_code` stays empty if the pipe or the process could not be made, so a
// comparison with any code then fails. `output` holds standard output and standard error together,
// in the order written.
struct Answered {
  std::optional<DWORD> exit_code;
  std::string output;
};

// The fixture for runs with options. It starts the launcher either with Start, for windows, or
// with RunForOutput, for text, and reads what was launched from the lines that the recorders add
// to launched.txt.
class CommandLineStart : public LauncherUnderWine {
 protected:
  void SetUp() override {
    LauncherUnderWine::SetUp();
    for (const std::string& recorder : recorders_) {
      // One recorder under three names: the path in each line of launched.txt then tells which
      // slot was launched.
      ASSERT_TRUE(CopyFileA(LaunchRecorderPath().c_str(), recorder.c_str(), FALSE));
    }
  }

  // Three programs set up, slot `next` due.
  void SetUpThree(int next) {
    WriteSetting("First", "First", "No");
    // Total is the highest slot index, not the number of programs: "2" for slots 0, 1 and 2.
    WriteSetting("Programs", "Total", "2");
    for (int slot = 0; slot < 3; ++slot) {
      WriteSetting("Programs", std::to_string(slot).c_str(), recorders_[slot]);
    }
    // Slots count from 0 here, while the launcher's texts count from 1: `next` 1 is shown as
    // "program 2 in rotation".
    WriteSetting("Next", "Program", std::to_string(next));
  }

  using LauncherUnderWine::Ended;
  /// Whether a run for its output ended with `expected`; if not, says why,
  /// with its standard error, which is in the output.
  ::testing::AssertionResult Ended(const Answered& run, DWORD expected = 0) {
    return LauncherEndedWith(expected, run.exit_code, run.output, settings_);
  }

  /// The command line of the launcher with `arguments` (UTF-8).
  std::wstring CommandLine(const std::string& arguments) {
    // The quoted path comes first because a program takes the first word of its command line as
    // its own name. The arguments follow unquoted, so one string can carry several, as "--status
    // --json" does.
    return L"\"" + Wide(loader_) + L"\" " + WideFromUtf8(arguments);
  }

  /// Runs the launcher with `arguments` (UTF-8) and its standard output on
  /// a pipe, as a console program started by a script would have it.
  Answered RunForOutput(const std::string& arguments) {
    // `process_` holds one launcher at a time and is filled again below, so an earlier run has to
    // be finished with first.
    End();
    // TRUE makes both pipe handles inheritable. The launcher needs that for the write end.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    Answered run;
    if (!CreatePipe(&read_end, &write_end, &inherited, 0)) return run;
    // The read end stays with the test: only the write end is for the launcher to inherit.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    startup.hStdInput = nullptr;
    // CreateProcessW may write into its command line, so it gets a string of its own and not a
    // constant or a temporary.
    std::wstring command_line = CommandLine(arguments);
    bool started =
        CreateProcessW(Wide(loader_).c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                       nullptr, Wide(folder_.path().string()).c_str(), &startup, &process_);
    // The test's own copy of the write end must go before the reading starts. While it is open the
    // pipe never ends, and the last ReadFile would wait forever.
    CloseHandle(write_end);
    if (started) {
      char buffer[4096];
      DWORD got = 0;
      // Reads until the last write end is closed, when ReadFile fails. Reading comes before
      // waiting for the exit code: a launcher with more to say than the pipe holds would block in
      // its write and never end.
      while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        run.output.append(buffer, got);
      }
      run.exit_code = ExitCode();
    }
    CloseHandle(read_end);
    return run;
  }

  /// The recorders started since the last call, in order. Called once the
  /// launcher has ended: each recorder it started was running by then, so
  /// once none runs, every start has written its line.
  std::vector<std::string> Launched() {
    // The file is read only after this wait, since a recorder still running may not have written
    // its line yet.
    WaitForTheRecorders();
    std::vector<std::string> launched;
    std::string record = TempDir::ReadFile(folder_.File("launched.txt"));
    std::vector<std::string> lines;
    // Splits at the newlines. With "ab\ncd\n" the starts are 0 and 3, and the next one, 6, is the
    // size, so the final newline adds no empty line. A last line without a newline is taken as
    // well, up to the end of the text.
    for (size_t start = 0; start < record.size();) {
      size_t end = record.find('\n', start);
      lines.push_back(record.substr(start, end - start));
      start = end == std::string::npos ? record.size() : end + 1;
    }
    // `seen_` outlives the call, so each line is reported once. A line that names none of the
    // recorders is passed over but still counts as seen.
    for (; seen_ < lines.size(); ++seen_) {
      for (const std::string& recorder : recorders_) {
        if (lines[seen_].find(recorder) != std::string::npos) launched.push_back(recorder);
      }
    }
    return launched;
  }
  // Looks through the running processes for the three recorder paths and waits for each one found.
  // The snapshot is taken once, so a recorder started after it is not waited for. It returns void
  // because ASSERT_NE needs that.
  void WaitForTheRecorders() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32 entry{};
    // Process32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
      HANDLE process =
          OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
      if (process == nullptr) continue;  // ended meanwhile
      char path[MAX_PATH];
      // Set afresh for each process, since the query replaces it with the length of the path it
      // found.
      DWORD size = sizeof path;
      if (QueryFullProcessImageNameA(process, 0, path, &size)) {
        for (const std::string& recorder : recorders_) {
          // Windows paths do not differ by letter case, and the system may spell this one
          // differently from the test.
          if (lstrcmpiA(path, recorder.c_str()) == 0) {
            EXPECT_EQ(WaitForSingleObject(process, kPatience), DWORD{WAIT_OBJECT_0})
                << recorder << " runs on";
          }
        }
      }
      CloseHandle(process);
    }
    CloseHandle(snapshot);
  }
  // Waits for `count` lines in the whole test, not since the last Launched: a second launch is
  // waited for with 2. Counting newlines leaves out a line that is only half written.
  bool LaunchedAtLeast(size_t count) {
    return WaitUntil([&] {
      std::string record = TempDir::ReadFile(folder_.File("launched.txt"));
      return static_cast<size_t>(std::count(record.begin(), record.end(), '\n')) >= count;
    });
  }

  // Made from `folder_`, a member of the base class and so constructed before this one.
  std::vector<std::string> recorders_ = {folder_.File("first.exe"), folder_.File("second.exe"),
                                         folder_.File("third.exe")};
  // How many lines of launched.txt Launched has already dealt with.
  size_t seen_ = 0;
};

// Declared ahead because the two types need each other: a case's function takes the fixture, and
// the fixture is parameterised by the case.
class StatusForecast;

// One settings file to forecast from: `prepare` brings it about through the fixture, and `name`
// tells the cases apart in a failure.
struct StatusCase {
  const char* name;
  std::function<void(StatusForecast&)> prepare;
};

// Runs --status and then a plain start on the same settings. The using lines make the protected
// helpers public, so that the lambdas in the table of cases can call them.
class StatusForecast : public CommandLineStart, public ::testing::WithParamInterface<StatusCase> {
 public:
  using CommandLineStart::SetUpThree;
  using CommandLineStart::WriteSetting;

  /// A start, its New User window cancelled where it opens for use.
  void StartAndCancelSetup(bool opens_setup) {
    Start("");
    // The New User window would keep the launcher running, so it has to be cancelled before the
    // end is waited for.
    if (opens_setup) {
      HWND new_user = NewUserWindow();
      ASSERT_NE(new_user, nullptr);
      ClickCancel(new_user);
    }
    ASSERT_TRUE(Ended());
  }
  void SetUpThreeAndStart(int next) {
    SetUpThree(next);
    StartAndCancelSetup(false);
    // The launch made here must be in the record before Launched marks it as seen. Otherwise it
    // would turn up later among the launches of the start that was forecast.
    ASSERT_TRUE(LaunchedAtLeast(1));
    Launched();
  }
  void WriteHostileFile() {
    static constexpr char kHostile[] = "\x00\xff[Next\nDate=\x01\n=\n[[First]]\r\r\nProgram=\xfe\n";
    // The length is given because the text begins with a zero byte: taken as a C string it would
    // be empty. The 1 taken off is the literal's own end mark.
    TempDir::WriteFile(settings_, std::string(kHostile, sizeof kHostile - 1));
  }
};

const std::vector<StatusCase> kStatusCases = {
    {"no settings file", [](StatusForecast&) {}},
    {"hostile bytes", [](StatusForecast& test) { test.WriteHostileFile(); }},
    {"set up, no date yet", [](StatusForecast& test) { test.SetUpThree(1); }},
    {"launched today: a repeat", [](StatusForecast& test) { test.SetUpThreeAndStart(2); }},
    {"a highest slot below the slot index",
     [](StatusForecast& test) {
       test.SetUpThree(2);
       // Replaces the "2" that SetUpThree wrote, while the next slot stays 2: the highest slot is
       // then below the one that is due.
       test.WriteSetting("Programs", "Total", "-1");
     }},
};

TEST_P(StatusForecast, TheNextStartLaunchesWhatStatusForecasts) {
  GetParam().prepare(*this);
  // Read after the case has prepared its file, so the comparison below covers the --status run
  // alone.
  std::string before = TempDir::ReadFile(settings_);

  Answered status = RunForOutput("--status --json");
  ASSERT_TRUE(Ended(status));
  EXPECT_TRUE(TempDir::ReadFile(settings_) == before) << "--status writes nothing";
  std::optional<std::vector<std::string>> next_start = Launches(status.output, "next_start");
  ASSERT_TRUE(next_start) << status.output;
  // A New User window that stays for the user, to be cancelled.
  std::string start = status.output.substr(status.output.find("\"next_start\":"));
  // Only the text up to the first closing brace is searched, so the same fields in the forecast
  // for the next day cannot match. Both values count: a window that ends by itself must not be
  // waited for and cancelled.
  bool opens_setup =
      start.substr(0, start.find('}')).find("\"opens_setup\":true,\"ends_by_itself\":false") !=
      std::string::npos;

  StartAndCancelSetup(opens_setup);
  // Compares whole lists, so a forecast of no launch also fails if any recorder was started.
  EXPECT_EQ(Launched(), *next_start) << GetParam().name << "\n" << status.output;
}

// The cases have no name generator and so are numbered from 0 in the test names. That is why the
// failure message above prints the case's own name.
INSTANTIATE_TEST_SUITE_P(SettingsFiles, StatusForecast, ::testing::ValuesIn(kStatusCases));

TEST_F(CommandLineStart, StatusAsTextNamesTheProgramsAndTheNextStart) {
  SetUpThree(1);
  Answered status = RunForOutput("--status");
  ASSERT_TRUE(Ended(status));
  EXPECT_THAT(status.output, StartsWith("Settings file: " + settings_ + "\n"));
  // Slot 1 is listed as 2, and the mark stands at the slot that Next names.
  EXPECT_THAT(status.output, HasSubstr("  2. \"" + recorders_[1] + "\"  <- next in rotation\n"));
  EXPECT_THAT(status.output,
              HasSubstr("Next start: starts \"" + recorders_[1] + "\" (program 2 in rotation)\n"));
}

TEST_F(CommandLineStart, StatusGivesCommandTextsOfTheAnsiCodePageAsUtf8) {
  if (GetACP() != 1252) GTEST_SKIP() << "the case is written for code page 1252";
  SetUpThree(0);
  // Written as the single byte that the code page has for the letter. The expected texts below
  // hold its two bytes in UTF-8.
  WriteSetting("Programs", "0", "caf\xe9.exe");  // "café.exe" in code page 1252
  Answered text = RunForOutput("--status");
  EXPECT_THAT(text.output, HasSubstr("  1. \"caf\xc3\xa9.exe\"  <- next in rotation\n"));
  Answered json = RunForOutput("--status --json");
  EXPECT_THAT(json.output, HasSubstr("\"programs\":[\"caf\xc3\xa9.exe\","));
}

TEST_F(CommandLineStart, StatusGivesTodaysProgramAndTheNextStartsInUtf8Too) {
  if (GetACP() != 1252) GTEST_SKIP() << "the case is written for code page 1252";
  SetUpThree(0);
  // "Ärger.exe", "Öl.exe" and "Übel.exe" in code page 1252.
  WriteSetting("Programs", "0", "\xc4rger.exe");
  WriteSetting("Programs", "1", "\xd6l.exe");
  // The literal is split because a hex escape takes every hex digit that follows: the "be" of
  // "bel" would become part of it. The two names above need no split, since "r" and "l" are not
  // hex digits.
  WriteSetting("today", "program",
               "\xdc"
               "bel.exe");
  Answered text = RunForOutput("--status");
  EXPECT_THAT(text.output, HasSubstr("\nToday's program: \"\xc3\x9c"
                                     "bel.exe\"\n"));
  // Slot 0 is due, so the next start takes it and the first start of the day after takes slot 1.
  // With today's program that makes three different names, and a mix-up of the fields would show.
  EXPECT_THAT(text.output, HasSubstr("\nNext start: starts \"\xc3\x84rger.exe\" (program 1"));
  EXPECT_THAT(text.output, HasSubstr("\nFirst start of the next day, after it: starts "
                                     "\"\xc3\x96l.exe\" (program 2"));
  Answered json = RunForOutput("--status --json");
  EXPECT_THAT(json.output, HasSubstr("\"today_program\":\"\xc3\x9c"
                                     "bel.exe\""));
  EXPECT_THAT(json.output, HasSubstr("\"next_start\":{\"launches\":[\"\xc3\x84rger.exe\"]"));
  EXPECT_THAT(json.output, HasSubstr("\"next_day_first_start\":{\"launches\":[\"\xc3\x96l.exe\"]"));
}

TEST_F(CommandLineStart, SetupShowsTheSavedProgramsAndOkKeepsThemAndTheNextLaunchDate) {
  SetUpThree(0);
  // This plain start is what sets the next launch date, which SetUpThree leaves out. It also
  // launches slot 0, whose line Launched then marks as seen.
  Start("");
  ASSERT_TRUE(Ended());
  ASSERT_TRUE(LaunchedAtLeast(1));
  Launched();
  const std::string date = Setting("Next", "Date");
  ASSERT_NE(date, "<missing>");

  Start("--setup");
  HWND new_user = NewUserWindow();
  ASSERT_NE(new_user, nullptr);
  EXPECT_EQ(ControlText(Control(new_user, 10, 34)), recorders_[0]);
  EXPECT_EQ(ControlText(Control(new_user, 10, 66)), recorders_[1]);
  EXPECT_EQ(ControlText(Control(new_user, 10, 98)), recorders_[2]);
  HWND edit4 = Control(new_user, 10, 130);
  // The first box without a saved program shows a placeholder and is disabled, as only three
  // programs are in use.
  EXPECT_EQ(ControlText(edit4), "Program 4");
  EXPECT_FALSE(IsWindowEnabled(edit4));
  // The number of programs, one more than the saved Total of "2".
  EXPECT_EQ(ControlText(Control(new_user, 124, 12)), "3");
  EXPECT_EQ(LauncherWindow(FormWindow::kClassName, "Loading"), nullptr) << "no daily decision";

  ClickOk(new_user);
  // OK brings up a message, and the launcher ends only once that is answered too.
  AnswerClosingMessage();
  EXPECT_TRUE(Ended());
  EXPECT_EQ(Setting("Programs", "0"), recorders_[0]);
  EXPECT_EQ(Setting("Programs", "2"), recorders_[2]);
  EXPECT_EQ(Setting("Programs", "Total"), "2");
  // The first start launched slot 0 and moved the rotation on; OK puts it back to the first
  // program.
  EXPECT_EQ(Setting("Next", "Program"), "0");
  EXPECT_EQ(Setting("Next", "Date"), date) << "the next launch date stays";

  Start("");
  ASSERT_TRUE(Ended());
  // Two lines, because the one from the first start is still in the file. Launched then returns
  // only the new one.
  ASSERT_TRUE(LaunchedAtLeast(2));
  EXPECT_EQ(Launched(), std::vector<std::string>{recorders_[0]})
      << "a start later that day repeats today's program";
}

TEST_F(CommandLineStart, SetupBringsBackAllFiveSavedProgramsAndOkKeepsEachOne) {
  // The last two are never launched here, so they need not exist. They only have to come back
  // letter for letter, one with a space and no folder.
  const std::vector<std::string> saved = {recorders_[0], recorders_[1], recorders_[2],
                                          "C:\\tools\\fourth.exe", "fifth program.txt"};
  WriteSetting("First", "First", "No");
  WriteSetting("Programs", "Total", "4");
  for (int slot = 0; slot < 5; ++slot) {
    WriteSetting("Programs", std::to_string(slot).c_str(), saved[slot]);
  }
  Start("--setup");
  HWND new_user = NewUserWindow();
  ASSERT_NE(new_user, nullptr);
  for (int slot = 0; slot < 5; ++slot) {
    // The boxes are 32 apart: 34 for slot 0, 66 for slot 1, and so on to 162 for slot 4.
    HWND edit = Control(new_user, 10, 34 + 32 * slot);
    EXPECT_EQ(ControlText(edit), saved[slot]) << "box " << slot + 1;
    EXPECT_TRUE(IsWindowEnabled(edit)) << "box " << slot + 1;
  }
  EXPECT_EQ(ControlText(Control(new_user, 124, 12)), "5");

  ClickOk(new_user);
  AnswerClosingMessage();
  EXPECT_EQ(ExitCode(), DWORD{0});
  EXPECT_EQ(Setting("Programs", "Total"), "4");
  for (int slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(Setting("Programs", std::to_string(slot).c_str()), saved[slot]) << "slot " << slot;
  }
}

TEST_F(CommandLineStart, SetupCancelledChangesNothing) {
  SetUpThree(1);
  // The whole file is kept as text, so a key added or written again in another form would show as
  // well.
  const std::string before = TempDir::ReadFile(settings_);
  Start("--setup");
  HWND new_user = NewUserWindow();
  ASSERT_NE(new_user, nullptr);
  ClickCancel(new_user);
  EXPECT_TRUE(Ended());
  EXPECT_TRUE(TempDir::ReadFile(settings_) == before);
}

TEST_F(CommandLineStart, VersionAnswersOnStandardOutput) {
  Answered version = RunForOutput("--version");
  EXPECT_TRUE(Ended(version));
  // The version is a string literal from the build, which the compiler joins to its neighbours.
  EXPECT_EQ(version.output, "tolvane-loader " TOLVANE_EXPECTED_VERSION "\n");
  EXPECT_EQ(GetFileAttributesA(settings_.c_str()), INVALID_FILE_ATTRIBUTES) << "no file made";
}

TEST_F(CommandLineStart, WithoutAConsoleOrOutputTheAnswerIsAMessageBox) {
  // Detaches the test from its console, so that the launcher finds none at its parent to answer
  // on.
  FreeConsole();  // this case runs in a process of its own
  Start("--version", STARTF_USESTDHANDLES);
  HWND box = nullptr;
  // "#32770" is the window class of Windows dialogs, message boxes among them. The lambda keeps
  // the window it finds in `box`, and the wait goes on while that is null.
  ASSERT_TRUE(WaitUntil([&] { return (box = LauncherWindow("#32770", "Version")); }));
  // 0xFFFF is the control id of a message box's text. The box has the line without the newline
  // that standard output gets.
  EXPECT_EQ(ControlText(GetDlgItem(box, 0xFFFF)), "tolvane-loader " TOLVANE_EXPECTED_VERSION);
  // Posted and not sent, so the test does not wait inside the launcher's handling of the click.
  // The exit code is asked for afterwards, since the box holds the launcher until then.
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(ExitCode(), DWORD{0});
}

TEST_F(CommandLineStart, WithoutAConsoleTheHelpBoxWrapsItsTextItself) {
  FreeConsole();  // this case runs in a process of its own
  Start("--help", STARTF_USESTDHANDLES);
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = LauncherWindow("#32770", "Help")); }));
  const std::string text = ControlText(GetDlgItem(box, 0xFFFF));
  // An option's description, broken for the console, is one line in the box.
  EXPECT_THAT(text, HasSubstr("\n--setup - change the programs: the New User window with the "
                              "saved programs; OK starts the rotation again at the first one\n"));
  EXPECT_THAT(text, StartsWith("Usage: tolvane-loader [option]\n"));
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_TRUE(Ended());
}

TEST_F(CommandLineStart, AnUnknownArgumentStartsAsWithout) {
  SetUpThree(1);
  Start("/minimized --bogus");
  EXPECT_TRUE(Ended());
  ASSERT_TRUE(LaunchedAtLeast(1));
  EXPECT_EQ(Launched(), std::vector<std::string>{recorders_[1]});
  // Slot 1 was launched, so the rotation has moved on to slot 2, just as after a start without
  // arguments.
  EXPECT_EQ(Setting("Next", "Program"), "2");
  EXPECT_EQ(Setting("today", "program"), recorders_[1]);
}

// ---------------------------------------------------- --autostart on|off

class AutostartShortcut : public CommandLineStart {
 protected:
  // These tests work on the real Startup folder, which they share, unlike the folder made for each
  // test. Hence the shortcut is deleted both before and after.
  void SetUp() override {
    CommandLineStart::SetUp();
    // SUCCEEDED also accepts the answer that COM was already initialized on this thread.
    // CoUninitialize in TearDown is the counterpart.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    // Comes before the deletion: with an empty folder the path would be "\Tolvane Loader.lnk", in
    // the root of the current drive.
    ASSERT_FALSE(startup_.empty());
    DeleteFileW(shortcut_.c_str());  // what an earlier run may have left
  }
  void TearDown() override {
    DeleteFileW(shortcut_.c_str());
    CoUninitialize();
    CommandLineStart::TearDown();
  }
  // True for any file of that name, also one that is no shortcut.
  bool ShortcutExists() { return GetFileAttributesW(shortcut_.c_str()) != INVALID_FILE_ATTRIBUTES; }

  // The three members are initialized in this order, each from the one before, so they must not be
  // rearranged. This happens before SetUp and so before COM is initialized there.
  std::wstring startup_ = StartupFolder();
  std::wstring shortcut_ = startup_ + L"\\Tolvane Loader.lnk";
  std::string shortcut_name_ = Utf8FromWide(shortcut_);
};

TEST_F(AutostartShortcut, OnMakesAShortcutToThisLauncherAndOffRemovesIt) {
  Answered on = RunForOutput("--autostart on");
  EXPECT_EQ(on.exit_code, DWORD{0});
  EXPECT_EQ(on.output, "Tolvane Loader starts at login from now on: " + shortcut_name_ +
                           " starts " + loader_ + "\n");
  ASSERT_TRUE(ShortcutExists());
  std::optional<ShortcutTarget> target = ReadShortcut(shortcut_);
  ASSERT_TRUE(target);
  EXPECT_TRUE(SamePathText(target->path, Wide(loader_))) << Utf8FromWide(target->path);
  EXPECT_EQ(target->folder, Wide(folder_.path().string())) << "it starts in its own folder";
  EXPECT_EQ(target->arguments, L"");
  Answered status = RunForOutput("--status");
  EXPECT_THAT(status.output, HasSubstr("\nStart at login: on, from " + shortcut_name_ + "\n"));
  Answered json = RunForOutput("--status --json");
  EXPECT_THAT(json.output, HasSubstr(",\"start_at_login\":{\"on\":true,"));

  // Asking for what is already so is a success with an answer of its own, and the same holds for
  // the second "off" below.
  Answered again = RunForOutput("--autostart on");
  EXPECT_EQ(again.exit_code, DWORD{0});
  EXPECT_EQ(again.output, "Tolvane Loader already starts at login: " + shortcut_name_ + "\n");

  Answered off = RunForOutput("--autostart off");
  EXPECT_EQ(off.exit_code, DWORD{0});
  EXPECT_EQ(off.output,
            "Tolvane Loader no longer starts at login: " + shortcut_name_ + " removed\n");
  EXPECT_FALSE(ShortcutExists());
  EXPECT_THAT(RunForOutput("--status").output,
              HasSubstr("\nStart at login: off (--autostart on turns it on)\n"));
  Answered none = RunForOutput("--autostart off");
  EXPECT_EQ(none.exit_code, DWORD{0});
  EXPECT_THAT(none.output, HasSubstr("does not start at login: there is no "));
  EXPECT_EQ(GetFileAttributesA(settings_.c_str()), INVALID_FILE_ATTRIBUTES)
      << "the settings file is never touched";
}

TEST_F(AutostartShortcut, AnotherProgramsShortcutIsLeftAsItIs) {
  ASSERT_TRUE(MakeShortcut(shortcut_, Wide(recorders_[0])));
  Answered on = RunForOutput("--autostart on");
  // "on" cannot do what was asked and gives 1. "off" gives 0, since this launcher does not start
  // at login anyway.
  EXPECT_EQ(on.exit_code, DWORD{1});
  EXPECT_THAT(on.output, HasSubstr("tolvane-loader: " + shortcut_name_ + " starts \""));
  EXPECT_THAT(on.output, HasSubstr("not this launcher"));
  Answered off = RunForOutput("--autostart off");
  EXPECT_EQ(off.exit_code, DWORD{0});
  EXPECT_THAT(off.output, HasSubstr("and is left as it is"));
  std::optional<ShortcutTarget> target = ReadShortcut(shortcut_);
  ASSERT_TRUE(target);
  EXPECT_TRUE(SamePathText(target->path, Wide(recorders_[0]))) << Utf8FromWide(target->path);
}

std::string Upper(std::string text) {
  // The cast matters: toupper is undefined for a negative value, which a letter outside ASCII has
  // where char is signed.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A shortcut of this launcher that the launcher did not write as it writes
// its own: still its own, and "on" writes it again as its own.
TEST_F(AutostartShortcut, AShortcutToThisLauncherMadeOtherwiseIsItsOwn) {
  struct Case {
    const char* name;
    std::string program;
    const char* arguments;
    const char* on_says;
  };
  // The two rows differ in what "on" has to do. Extra arguments make it write the shortcut again,
  // so it answers as if newly turned on; another letter case in the path is the same launcher, so
  // it is already on.
  const std::vector<Case> cases = {
      {"with arguments", loader_, "--setup", "starts at login from now on: "},
      {"its path in other letter case", Upper(loader_), "", "already starts at login: "},
  };
  for (const Case& row : cases) {
    ASSERT_TRUE(MakeShortcut(shortcut_, Wide(row.program), Wide(row.arguments))) << row.name;
    EXPECT_THAT(RunForOutput("--status").output,
                HasSubstr("\nStart at login: on, from " + shortcut_name_ + "\n"))
        << row.name;
    Answered on = RunForOutput("--autostart on");
    EXPECT_EQ(on.exit_code, DWORD{0}) << row.name;
    EXPECT_THAT(on.output, HasSubstr(row.on_says)) << row.name;
    std::optional<ShortcutTarget> target = ReadShortcut(shortcut_);
    ASSERT_TRUE(target) << row.name;
    // Holds for both rows: in the first because "on" wrote the shortcut without "--setup", in the
    // second because there were none.
    EXPECT_TRUE(target->arguments.empty()) << row.name;
    Answered off = RunForOutput("--autostart off");
    EXPECT_EQ(off.exit_code, DWORD{0}) << row.name;
    EXPECT_FALSE(ShortcutExists()) << row.name << ": " << off.output;
  }
}

// A file of the shortcut's name that the shell cannot load as a shortcut
// starts no program: it is not the launcher's, and stays as it is.
TEST_F(AutostartShortcut, AFileOfItsNameThatStartsNoProgramIsLeftAsItIs) {
  const std::string text = "not a shortcut\r\n";
  // CREATE_NEW fails if a file of that name exists, so the content is sure to be the test's own.
  HANDLE file = CreateFileW(shortcut_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
  // Opened with no sharing, the file could not be read by the launcher until this handle is
  // closed.
  CloseHandle(file);

  EXPECT_THAT(RunForOutput("--status").output,
              HasSubstr("\nStart at login: off for this launcher: " + shortcut_name_ +
                        " starts no program\n"));
  Answered on = RunForOutput("--autostart on");
  EXPECT_EQ(on.exit_code, DWORD{1});
  EXPECT_EQ(on.output, "tolvane-loader: " + shortcut_name_ +
                           " starts no program, not this launcher (" + loader_ +
                           "); it is left as it is: remove it to start this launcher at login "
                           "instead\n");
  Answered off = RunForOutput("--autostart off");
  EXPECT_EQ(off.exit_code, DWORD{0});
  EXPECT_THAT(off.output,
              HasSubstr(" starts no program, not this launcher, and is left as it is\n"));

  // Larger than the 16 bytes written, so bytes added to the file would show too. The string is
  // then cut to the number read.
  std::string kept(64, '\0');
  DWORD got = 0;
  file = CreateFileW(shortcut_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "the file stays";
  EXPECT_TRUE(ReadFile(file, kept.data(), static_cast<DWORD>(kept.size()), &got, nullptr));
  CloseHandle(file);
  kept.resize(got);
  EXPECT_EQ(kept, text);
}

// A shortcut of the launcher's own that cannot be deleted (read-only): off
// fails with the reason, and the shortcut stays.
TEST_F(AutostartShortcut, OffOfAShortcutThatCannotBeDeletedFailsWithTheReason) {
  ASSERT_EQ(RunForOutput("--autostart on").exit_code, DWORD{0});
  // Windows refuses to delete a read-only file, which makes "off" fail.
  ASSERT_TRUE(SetFileAttributesW(shortcut_.c_str(), FILE_ATTRIBUTE_READONLY));
  Answered off = RunForOutput("--autostart off");
  // Noted before the attribute is reset. The reset in turn comes before the checks, because
  // TearDown could not delete a read-only shortcut and it would stay for later tests.
  const bool kept = ShortcutExists();
  SetFileAttributesW(shortcut_.c_str(), FILE_ATTRIBUTE_NORMAL);  // for the cleanup
  EXPECT_EQ(off.exit_code, DWORD{1});
  EXPECT_THAT(off.output, StartsWith("tolvane-loader: cannot turn the start at login off: cannot "
                                     "remove " +
                                     shortcut_name_ + ": "));
  // One newline in all: the reason at the end must not bring a line break of its own.
  EXPECT_EQ(std::count(off.output.begin(), off.output.end(), '\n'), 1) << off.output;
  EXPECT_TRUE(kept);
}

TEST_F(AutostartShortcut, AValueItDoesNotTakeIsOneLineAndExitCodeTwo) {
  // The value comes back as it was typed, in UTF-8, also where the ANSI
  // code page has other bytes for it or none at all.
  for (const char* value : {"maybe", "caf\xc3\xa9", "\xd0\x94\xd0\xbe\xd0\xbc"}) {
    Answered answer = RunForOutput(std::string("--autostart ") + value);
    // 2 is the code for a usage error; a request that was understood but could not be carried out
    // gives 1.
    EXPECT_EQ(answer.exit_code, DWORD{2}) << value;
    EXPECT_EQ(answer.output,
              std::string("tolvane-loader: --autostart takes on or off, not \"") + value + "\"\n");
  }
  EXPECT_FALSE(ShortcutExists());
}

// One start that answers in a box. `text` is the whole text expected there, without a newline at
// its end.
struct BoxCase {
  const char* name;
  bool others_shortcut;  // a shortcut to another program in the way
  std::string arguments;
  const char* title;
  std::string text;
  DWORD exit_code;
};

// The answers of --autostart and the usage errors, where neither a console
// nor a redirected output takes them: a message box with a short title and
// the answer's line, which the box wraps itself.
TEST_F(AutostartShortcut, WithoutAConsoleTheAnswerIsABoxWithAShortTitle) {
  FreeConsole();  // this case runs in a process of its own
  const std::string cyrillic = "\xd0\x94\xd0\xbe\xd0\xbc";
  // The order counts: "off" removes the shortcut that "on" made in the row before, and would
  // answer differently without it.
  const std::vector<BoxCase> cases = {
      {"on", false, "--autostart on", "Start at login",
       "Tolvane Loader starts at login from now on: " + shortcut_name_ + " starts " + loader_, 0},
      {"off", false, "--autostart off", "Start at login",
       "Tolvane Loader no longer starts at login: " + shortcut_name_ + " removed", 0},
      {"another program's shortcut", true, "--autostart on", "Start at login",
       "tolvane-loader: " + shortcut_name_ + " starts \"" + recorders_[0] +
           "\", not this launcher (" + loader_ +
           "); it is left as it is: remove it to start this launcher at login instead",
       1},
      {"no value", false, "--autostart", "Usage error",
       "tolvane-loader: --autostart needs a value: on or off", 2},
      {"a value in Cyrillic", false, "--autostart " + cyrillic, "Usage error",
       "tolvane-loader: --autostart takes on or off, not \"" + cyrillic + "\"", 2},
  };
  for (const BoxCase& box_case : cases) {
    SCOPED_TRACE(box_case.name);
    if (box_case.others_shortcut) {
      ASSERT_TRUE(MakeShortcut(shortcut_, Wide(recorders_[0])));
    }
    Start(box_case.arguments, STARTF_USESTDHANDLES);
    // The box is looked for by its title, so a wrong title shows up as no box at all.
    HWND box = WaitForMessageBox(box_case.title);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), box_case.text);
    PressOk(box);
    // Asked for only after OK, as the launcher does not end while its box is open.
    EXPECT_EQ(ExitCode(), box_case.exit_code);
    // The launcher leaves another program's shortcut alone, so the test has to clear it away
    // before the next row.
    if (box_case.others_shortcut) DeleteFileW(shortcut_.c_str());
  }
}

}  // namespace
