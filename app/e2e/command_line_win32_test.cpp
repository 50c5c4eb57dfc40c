// The launcher's command-line options under wine, each run in a folder of
// its own with the launcher and recorder programs to launch: what --status
// forecasts is what the next start really launches; --setup shows the saved
// programs and keeps the next launch date; --version answers on standard
// output; an unknown argument changes nothing; --autostart makes and removes
// the shortcut in the Startup folder. Dates are the real ones; the
// tests write none themselves.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h:
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/e2e/launcher_start_win32.h"
#include "app/e2e/status_json.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// A control's text in another process: asked for (WM_GETTEXT), since
// GetWindowText only reads another process's captions.
std::string ControlText(HWND control) {
  char buffer[2048];
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(control, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                           SMTO_ABORTIFHUNG, kPatience, &length)) {
    return "<no answer>";
  }
  return std::string(buffer, length);
}

struct Answered {
  std::optional<DWORD> exit_code;
  std::string output;
};

class CommandLineStart : public LauncherUnderWine {
 protected:
  void SetUp() override {
    LauncherUnderWine::SetUp();
    for (const std::string& recorder : recorders_) {
      ASSERT_TRUE(CopyFileA(LaunchRecorderPath().c_str(), recorder.c_str(), FALSE));
    }
  }

  // Three programs set up, slot `next` due.
  void SetUpThree(int next) {
    WriteSetting("First", "First", "No");
    WriteSetting("Programs", "Total", "2");
    for (int slot = 0; slot < 3; ++slot) {
      WriteSetting("Programs", std::to_string(slot).c_str(), recorders_[slot]);
    }
    WriteSetting("Next", "Program", std::to_string(next));
  }

  using LauncherUnderWine::Ended;
  /// Whether a run for its output ended with `expected`; if not, says why,
  /// with its standard error, which is in the output.
  ::testing::AssertionResult Ended(const Answered& run, DWORD expected = 0) {
    return LauncherEndedWith(expected, run.exit_code, run.output, settings_);
  }

  /// Runs the launcher with `arguments` and its standard output on a pipe,
  /// as a console program started by a script would have it.
  Answered RunForOutput(const std::string& arguments) {
    End();
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    Answered run;
    if (!CreatePipe(&read_end, &write_end, &inherited, 0)) return run;
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    startup.hStdInput = nullptr;
    std::string command_line = "\"" + loader_ + "\" " + arguments;
    bool started = CreateProcessA(loader_.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                                  nullptr, folder_.path().string().c_str(), &startup, &process_);
    CloseHandle(write_end);
    if (started) {
      char buffer[4096];
      DWORD got = 0;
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
    WaitForTheRecorders();
    std::vector<std::string> launched;
    std::string record = TempDir::ReadFile(folder_.File("launched.txt"));
    std::vector<std::string> lines;
    for (size_t start = 0; start < record.size();) {
      size_t end = record.find('\n', start);
      lines.push_back(record.substr(start, end - start));
      start = end == std::string::npos ? record.size() : end + 1;
    }
    for (; seen_ < lines.size(); ++seen_) {
      for (const std::string& recorder : recorders_) {
        if (lines[seen_].find(recorder) != std::string::npos) launched.push_back(recorder);
      }
    }
    return launched;
  }
  void WaitForTheRecorders() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
      HANDLE process =
          OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
      if (process == nullptr) continue;  // ended meanwhile
      char path[MAX_PATH];
      DWORD size = sizeof path;
      if (QueryFullProcessImageNameA(process, 0, path, &size)) {
        for (const std::string& recorder : recorders_) {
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
  bool LaunchedAtLeast(size_t count) {
    return WaitUntil([&] {
      std::string record = TempDir::ReadFile(folder_.File("launched.txt"));
      return static_cast<size_t>(std::count(record.begin(), record.end(), '\n')) >= count;
    });
  }

  std::vector<std::string> recorders_ = {folder_.File("first.exe"), folder_.File("second.exe"),
                                         folder_.File("third.exe")};
  size_t seen_ = 0;
};

class StatusForecast;

struct StatusCase {
  const char* name;
  std::function<void(StatusForecast&)> prepare;
};

class StatusForecast : public CommandLineStart, public ::testing::WithParamInterface<StatusCase> {
 public:
  using CommandLineStart::SetUpThree;
  using CommandLineStart::WriteSetting;

  /// A start, its New User window cancelled where it opens for use.
  void StartAndCancelSetup(bool opens_setup) {
    Start("");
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
    ASSERT_TRUE(LaunchedAtLeast(1));
    Launched();
  }
  void WriteHostileFile() {
    static constexpr char kHostile[] = "\x00\xff[Next\nDate=\x01\n=\n[[First]]\r\r\nProgram=\xfe\n";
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
       test.WriteSetting("Programs", "Total", "-1");
     }},
};

TEST_P(StatusForecast, TheNextStartLaunchesWhatStatusForecasts) {
  GetParam().prepare(*this);
  std::string before = TempDir::ReadFile(settings_);

  Answered status = RunForOutput("--status --json");
  ASSERT_TRUE(Ended(status));
  EXPECT_TRUE(TempDir::ReadFile(settings_) == before) << "--status writes nothing";
  std::optional<std::vector<std::string>> next_start = Launches(status.output, "next_start");
  ASSERT_TRUE(next_start) << status.output;
  // A New User window that stays for the user, to be cancelled.
  std::string start = status.output.substr(status.output.find("\"next_start\":"));
  bool opens_setup =
      start.substr(0, start.find('}')).find("\"opens_setup\":true,\"ends_by_itself\":false") !=
      std::string::npos;

  StartAndCancelSetup(opens_setup);
  EXPECT_EQ(Launched(), *next_start) << GetParam().name << "\n" << status.output;
}

INSTANTIATE_TEST_SUITE_P(SettingsFiles, StatusForecast, ::testing::ValuesIn(kStatusCases));

TEST_F(CommandLineStart, StatusAsTextNamesTheProgramsAndTheNextStart) {
  SetUpThree(1);
  Answered status = RunForOutput("--status");
  ASSERT_TRUE(Ended(status));
  EXPECT_THAT(status.output, StartsWith("Settings file: " + settings_ + "\n"));
  EXPECT_THAT(status.output, HasSubstr("  2. \"" + recorders_[1] + "\"  <- next in rotation\n"));
  EXPECT_THAT(status.output,
              HasSubstr("Next start: starts \"" + recorders_[1] + "\" (program 2 in rotation)\n"));
}

TEST_F(CommandLineStart, StatusGivesCommandTextsOfTheAnsiCodePageAsUtf8) {
  if (GetACP() != 1252) GTEST_SKIP() << "the case is written for code page 1252";
  SetUpThree(0);
  WriteSetting("Programs", "0", "caf\xe9.exe");  // "café.exe" in code page 1252
  Answered text = RunForOutput("--status");
  EXPECT_THAT(text.output, HasSubstr("  1. \"caf\xc3\xa9.exe\"  <- next in rotation\n"));
  Answered json = RunForOutput("--status --json");
  EXPECT_THAT(json.output, HasSubstr("\"programs\":[\"caf\xc3\xa9.exe\","));
}

TEST_F(CommandLineStart, SetupShowsTheSavedProgramsAndOkKeepsThemAndTheNextLaunchDate) {
  SetUpThree(0);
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
  EXPECT_EQ(ControlText(edit4), "Program 4");
  EXPECT_FALSE(IsWindowEnabled(edit4));
  EXPECT_EQ(ControlText(Control(new_user, 124, 12)), "3");
  EXPECT_EQ(LauncherWindow(FormWindow::kClassName, "Loading"), nullptr) << "no daily decision";

  ClickOk(new_user);
  AnswerClosingMessage();
  EXPECT_TRUE(Ended());
  EXPECT_EQ(Setting("Programs", "0"), recorders_[0]);
  EXPECT_EQ(Setting("Programs", "2"), recorders_[2]);
  EXPECT_EQ(Setting("Programs", "Total"), "2");
  EXPECT_EQ(Setting("Next", "Program"), "0");
  EXPECT_EQ(Setting("Next", "Date"), date) << "the next launch date stays";

  Start("");
  ASSERT_TRUE(Ended());
  ASSERT_TRUE(LaunchedAtLeast(2));
  EXPECT_EQ(Launched(), std::vector<std::string>{recorders_[0]})
      << "a start later that day repeats today's program";
}

TEST_F(CommandLineStart, SetupBringsBackAllFiveSavedProgramsAndOkKeepsEachOne) {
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
  EXPECT_EQ(version.output, "tolvane-loader " TOLVANE_EXPECTED_VERSION "\n");
  EXPECT_EQ(GetFileAttributesA(settings_.c_str()), INVALID_FILE_ATTRIBUTES) << "no file made";
}

TEST_F(CommandLineStart, WithoutAConsoleOrOutputTheAnswerIsAMessageBox) {
  FreeConsole();  // this case runs in a process of its own
  Start("--version", STARTF_USESTDHANDLES);
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = LauncherWindow("#32770", "Version")); }));
  EXPECT_EQ(ControlText(GetDlgItem(box, 0xFFFF)), "tolvane-loader " TOLVANE_EXPECTED_VERSION);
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
  EXPECT_EQ(Setting("Next", "Program"), "2");
  EXPECT_EQ(Setting("today", "program"), recorders_[1]);
}

// ---------------------------------------------------- --autostart on|off

// The user's Startup folder, as the shell names it.
std::wstring StartupFolder() {
  wchar_t* folder = nullptr;
  std::wstring path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Startup, KF_FLAG_CREATE, nullptr, &folder))) {
    path = folder;
  }
  CoTaskMemFree(folder);
  return path;
}

std::string Narrow(const std::wstring& text) {
  char buffer[2048];
  int length =
      WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, buffer, sizeof buffer, nullptr, nullptr);
  return length > 0 ? std::string(buffer, static_cast<size_t>(length - 1)) : std::string();
}

struct ShortcutTarget {
  std::string path;
  std::string folder;  // the working folder
  std::string arguments;
};

/// What a shortcut file starts, read back through the shell's link object;
/// nothing when it cannot be loaded.
std::optional<ShortcutTarget> ReadShortcut(const std::wstring& file) {
  IShellLinkW* link = nullptr;
  IPersistFile* persist = nullptr;
  std::optional<ShortcutTarget> target;
  wchar_t path[MAX_PATH] = L"", folder[MAX_PATH] = L"", arguments[MAX_PATH] = L"";
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
      SUCCEEDED(persist->Load(file.c_str(), STGM_READ)) &&
      SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, 0)) &&
      SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH)) &&
      SUCCEEDED(link->GetArguments(arguments, MAX_PATH))) {
    target = ShortcutTarget{Narrow(path), Narrow(folder), Narrow(arguments)};
  }
  if (persist) persist->Release();
  if (link) link->Release();
  return target;
}

/// A shortcut to `program`, made as a user's drag into the folder makes it.
bool MakeShortcut(const std::wstring& file, const std::wstring& program) {
  IShellLinkW* link = nullptr;
  IPersistFile* persist = nullptr;
  bool made =
      SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->SetPath(program.c_str())) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
      SUCCEEDED(persist->Save(file.c_str(), TRUE));
  if (persist) persist->Release();
  if (link) link->Release();
  return made;
}

std::wstring Wide(const std::string& text) {
  wchar_t buffer[2048];
  int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, buffer, 2048);
  return length > 0 ? std::wstring(buffer, static_cast<size_t>(length - 1)) : std::wstring();
}

class AutostartShortcut : public CommandLineStart {
 protected:
  void SetUp() override {
    CommandLineStart::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_FALSE(startup_.empty());
    DeleteFileW(shortcut_.c_str());  // what an earlier run may have left
  }
  void TearDown() override {
    DeleteFileW(shortcut_.c_str());
    CoUninitialize();
    CommandLineStart::TearDown();
  }
  bool ShortcutExists() { return GetFileAttributesW(shortcut_.c_str()) != INVALID_FILE_ATTRIBUTES; }

  std::wstring startup_ = StartupFolder();
  std::wstring shortcut_ = startup_ + L"\\Tolvane Loader.lnk";
  std::string shortcut_name_ = Narrow(shortcut_);
};

TEST_F(AutostartShortcut, OnMakesAShortcutToThisLauncherAndOffRemovesIt) {
  Answered on = RunForOutput("--autostart on");
  EXPECT_EQ(on.exit_code, DWORD{0});
  EXPECT_EQ(on.output, "Tolvane Loader starts at login from now on: " + shortcut_name_ +
                           " starts " + loader_ + "\n");
  ASSERT_TRUE(ShortcutExists());
  std::optional<ShortcutTarget> target = ReadShortcut(shortcut_);
  ASSERT_TRUE(target);
  EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, target->path.c_str(), -1,
                           loader_.c_str(), -1),
            CSTR_EQUAL)
      << target->path;
  EXPECT_EQ(target->folder, folder_.path().string()) << "it starts in its own folder";
  EXPECT_EQ(target->arguments, "");
  Answered status = RunForOutput("--status");
  EXPECT_THAT(status.output, HasSubstr("\nStart at login: on, from " + shortcut_name_ + "\n"));
  Answered json = RunForOutput("--status --json");
  EXPECT_THAT(json.output, HasSubstr(",\"start_at_login\":{\"on\":true,"));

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
  EXPECT_EQ(on.exit_code, DWORD{1});
  EXPECT_THAT(on.output, HasSubstr("tolvane-loader: " + shortcut_name_ + " starts \""));
  EXPECT_THAT(on.output, HasSubstr("not this launcher"));
  Answered off = RunForOutput("--autostart off");
  EXPECT_EQ(off.exit_code, DWORD{0});
  EXPECT_THAT(off.output, HasSubstr("and is left as it is"));
  std::optional<ShortcutTarget> target = ReadShortcut(shortcut_);
  ASSERT_TRUE(target);
  EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, target->path.c_str(), -1,
                           recorders_[0].c_str(), -1),
            CSTR_EQUAL)
      << target->path;
}

TEST_F(AutostartShortcut, AValueItDoesNotTakeIsOneLineAndExitCodeTwo) {
  Answered answer = RunForOutput("--autostart maybe");
  EXPECT_EQ(answer.exit_code, DWORD{2});
  EXPECT_EQ(answer.output, "tolvane-loader: --autostart takes on or off, not \"maybe\"\n");
  EXPECT_FALSE(ShortcutExists());
}

}  // namespace
