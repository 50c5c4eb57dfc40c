// The launcher in a folder whose name the ANSI code page cannot spell
// ("Łukasz Дом" on code page 1252), beside the same launcher in a folder of
// plain letters: the first start with its New User window, an ordinary
// start and --status work in both, and the two settings files hold the same
// bytes; --autostart makes and removes the shortcut to its real path. Dates
// are the real ones; the tests write none themselves.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "app/e2e/built_programs.h"
#include "app/e2e/message_box_win32.h"
#include "app/e2e/startup_shortcut_win32.h"
#include "app/e2e/wait_until_win32.h"
#include "base/wide_text_win32.h"
#include "settings/testing/temp_dir.h"
#include "toolkit/win32/form_window.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

std::wstring Wide(const std::string& ansi) { return WideFromAnsi(ansi); }

std::optional<std::string> ReadWholeFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

class LauncherInFolder {
 public:
  explicit LauncherInFolder(std::wstring folder) : folder_(std::move(folder)) {}
  ~LauncherInFolder() { End(); }

  bool Install() {
    return CreateDirectoryW(folder_.c_str(), nullptr) &&
           CopyFileW(Wide(LoaderExecutablePath()).c_str(), Loader().c_str(), FALSE);
  }
  std::wstring Folder() const { return folder_; }
  std::wstring Loader() const { return folder_ + L"\\tolvane-loader.exe"; }
  std::wstring Settings() const { return folder_ + L"\\tolvane-loader.ini"; }

  /// Starts the launcher with `arguments`; with `output`, its standard
  /// output goes to that handle; with `no_output`, it has no standard
  /// handles at all, as from a shortcut.
  bool Start(const std::wstring& arguments, HANDLE output = nullptr, bool no_output = false) {
    End();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (output != nullptr || no_output) {
      startup.dwFlags = STARTF_USESTDHANDLES;
      startup.hStdOutput = output;
      startup.hStdError = output;
    }
    std::wstring command_line = L"\"" + Loader() + L"\" " + arguments;
    return CreateProcessW(Loader().c_str(), command_line.data(), nullptr, nullptr,
                          output != nullptr, 0, nullptr, folder_.c_str(), &startup, &process_);
  }
  std::optional<DWORD> ExitCode() {
    if (WaitForSingleObject(process_.hProcess, kPatience) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }
  void End() {
    if (process_.hProcess == nullptr) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 99);
    }
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    process_ = {};
  }

  /// What the launcher writes on standard output with `arguments`.
  std::string Output(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherited, 0)) return "<no pipe>";
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    bool started = Start(arguments, write_end);
    CloseHandle(write_end);
    std::string output;
    char buffer[4096];
    DWORD got = 0;
    while (started && ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      output.append(buffer, got);
    }
    CloseHandle(read_end);
    if (started) ExitCode();
    return output;
  }

 private:
  std::wstring folder_;
  PROCESS_INFORMATION process_{};
};

// A folder name with letters of Polish and Russian, none of code page 1252.
const std::wstring kUnspellableName = L"\u0141ukasz \u0414\u043e\u043c";

class AnyFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyFileA(LaunchRecorderPath().c_str(), recorder_.c_str(), FALSE));
  }

  HWND NewUserWindow() {
    HWND found = nullptr;
    WaitUntil([&] {
      found = FindWindowA(FormWindow::kClassName, "New User");
      return found != nullptr && IsWindowVisible(found);
    });
    return found;
  }

  size_t LaunchCount() {
    std::string record = TempDir::ReadFile(root_.File("launched.txt"));
    return static_cast<size_t>(std::count(record.begin(), record.end(), '\n'));
  }

  /// The first start, the recorder set up as the first program, and then
  /// an ordinary start, which launches it; the settings file's bytes after it.
  std::optional<std::string> SetUpAndStart(LauncherInFolder& launcher) {
    EXPECT_TRUE(launcher.Start(L""));
    HWND new_user = NewUserWindow();
    if (new_user == nullptr) return std::nullopt;
    // The first edit box and OK, at their layout positions.
    SendMessageA(ChildWindowFromPoint(new_user, POINT{10, 34}), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(recorder_.c_str()));
    PostMessageA(ChildWindowFromPoint(new_user, POINT{10, 186}), BM_CLICK, 0, 0);
    HWND box = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (box = FindWindowA("#32770", "Tolvane loader")); }));
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(launcher.ExitCode(), DWORD{0});

    // The day of the first start has no program of its own: the ordinary
    // start repeats today's program, set here as a launch would have set it.
    EXPECT_TRUE(WritePrivateProfileStringW(L"today", L"program", Wide(recorder_).c_str(),
                                           launcher.Settings().c_str()));
    const size_t launched = LaunchCount();
    EXPECT_TRUE(launcher.Start(L""));
    EXPECT_EQ(launcher.ExitCode(), DWORD{0});
    EXPECT_TRUE(WaitUntil([&] { return LaunchCount() == launched + 1; }))
        << "the ordinary start launches the program";
    return ReadWholeFile(launcher.Settings());
  }

  TempDir root_;
  std::string recorder_ = root_.File("launch_recorder.exe");
  std::wstring root_wide_ = Wide(root_.path().string());
};

TEST_F(AnyFolder, AFolderTheCodePageCannotSpellWorksAndGetsTheSameBytes) {
  LauncherInFolder plain(root_wide_ + L"\\plain");
  LauncherInFolder unspellable(root_wide_ + L"\\" + kUnspellableName);
  ASSERT_TRUE(plain.Install());
  ASSERT_TRUE(unspellable.Install());

  std::optional<std::string> plain_bytes = SetUpAndStart(plain);
  std::optional<std::string> unspellable_bytes = SetUpAndStart(unspellable);
  ASSERT_TRUE(plain_bytes);
  ASSERT_TRUE(unspellable_bytes) << "the settings file beside the launcher";
  EXPECT_TRUE(*unspellable_bytes == *plain_bytes) << *unspellable_bytes << "\n" << *plain_bytes;
  EXPECT_NE(plain_bytes->find(recorder_), std::string::npos) << *plain_bytes;

  // --status names the real path, as UTF-8.
  const std::string status = unspellable.Output(L"--status");
  EXPECT_THAT(status, StartsWith("Settings file: " + Utf8FromWide(unspellable.Settings()) + "\n"));
  EXPECT_NE(status.find("1. \"" + recorder_ + "\""), std::string::npos) << status;
  const std::string json = unspellable.Output(L"--status --json");
  EXPECT_THAT(json, StartsWith("{\"settings_file\":\""));
  EXPECT_NE(json.find(Utf8FromWide(kUnspellableName) + "\\\\tolvane-loader.ini\""),
            std::string::npos)
      << json;
}

TEST_F(AnyFolder, TheErrorBoxNamesTheSettingsFileByItsRealPath) {
  LauncherInFolder unspellable(root_wide_ + L"\\" + kUnspellableName);
  ASSERT_TRUE(unspellable.Install());
  // A folder where the settings file would be: no write can make it.
  ASSERT_TRUE(CreateDirectoryW(unspellable.Settings().c_str(), nullptr));

  ASSERT_TRUE(unspellable.Start(L""));
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = FindWindowA("#32770", "Tolvane Loader")); }));
  EXPECT_EQ(MessageBoxText(box),
            "Unable to write to " + Utf8FromWide(unspellable.Settings()) + ".");
  PressOk(box);
}

// JSON's form of a path: each backslash doubled.
std::string JsonPath(const std::string& path) {
  std::string json;
  for (char c : path) {
    if (c == '\\') json += '\\';
    json += c;
  }
  return json;
}

class AutostartFromAnyFolder : public AnyFolder {
 protected:
  void SetUp() override {
    AnyFolder::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_FALSE(startup_.empty());
    DeleteFileW(shortcut_.c_str());  // what an earlier run may have left
    ASSERT_TRUE(launcher_.Install());
  }
  void TearDown() override {
    launcher_.End();
    DeleteFileW(shortcut_.c_str());
    CoUninitialize();
  }
  bool ShortcutExists() { return GetFileAttributesW(shortcut_.c_str()) != INVALID_FILE_ATTRIBUTES; }

  std::wstring startup_ = StartupFolder();
  std::wstring shortcut_ = startup_ + L"\\Tolvane Loader.lnk";
  LauncherInFolder launcher_{root_wide_ + L"\\" + kUnspellableName};
  const std::string shortcut_name_ = Utf8FromWide(shortcut_);
  const std::string loader_name_ = Utf8FromWide(launcher_.Loader());
};

TEST_F(AutostartFromAnyFolder, OnAndOffMakeAndRemoveTheShortcutToTheRealPath) {
  EXPECT_EQ(launcher_.Output(L"--autostart on"),
            "Tolvane Loader starts at login from now on: " + shortcut_name_ + " starts " +
                loader_name_ + "\n");
  std::optional<ShortcutTarget> target = ReadShortcut(shortcut_);
  ASSERT_TRUE(target) << "a shortcut the shell can load";
  // Named by its short path where the ANSI code page cannot spell the long one.
  EXPECT_TRUE(SamePathText(LongPathOf(target->path), launcher_.Loader()))
      << Utf8FromWide(target->path);
  EXPECT_TRUE(SamePathText(target->folder, launcher_.Folder())) << Utf8FromWide(target->folder);
  // Only the folder in short form: started by it, the launcher keeps the
  // settings file's name, which is made from its own file name.
  EXPECT_TRUE(target->path.ends_with(L"\\tolvane-loader.exe")) << Utf8FromWide(target->path);

  EXPECT_THAT(launcher_.Output(L"--status"),
              HasSubstr("\nStart at login: on, from " + shortcut_name_ + "\n"));
  EXPECT_THAT(launcher_.Output(L"--status --json"),
              HasSubstr(",\"start_at_login\":{\"on\":true,\"entry\":\"" + JsonPath(shortcut_name_) +
                        "\",\"starts\":\"" + JsonPath(loader_name_) + "\"}}\n"));
  EXPECT_EQ(launcher_.Output(L"--autostart on"),
            "Tolvane Loader already starts at login: " + shortcut_name_ + "\n")
      << "the shortcut is known for this launcher's own";

  EXPECT_EQ(launcher_.Output(L"--autostart off"),
            "Tolvane Loader no longer starts at login: " + shortcut_name_ + " removed\n");
  EXPECT_FALSE(ShortcutExists());
  EXPECT_THAT(launcher_.Output(L"--status --json"),
              HasSubstr(",\"start_at_login\":{\"on\":false,\"entry\":null,\"starts\":null}}\n"));
}

TEST_F(AutostartFromAnyFolder, WithoutAConsoleTheAnswerIsABoxTitledStartAtLogin) {
  FreeConsole();  // this case runs in a process of its own
  const std::pair<const wchar_t*, std::string> answers[] = {
      {L"--autostart on",
       "Tolvane Loader starts at login from now on: " + shortcut_name_ + " starts " + loader_name_},
      {L"--autostart off",
       "Tolvane Loader no longer starts at login: " + shortcut_name_ + " removed"},
  };
  for (const auto& [arguments, text] : answers) {
    ASSERT_TRUE(launcher_.Start(arguments, nullptr, true));
    HWND box = WaitForMessageBox("Start at login");
    ASSERT_NE(box, nullptr) << Utf8FromWide(arguments);
    EXPECT_EQ(MessageBoxText(box), text);
    PressOk(box);
    EXPECT_EQ(launcher_.ExitCode(), DWORD{0});
  }
  EXPECT_FALSE(ShortcutExists());
}

}  // namespace
