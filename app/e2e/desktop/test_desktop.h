#pragma once
// What the desktop tests start around the built launcher: programs with an
// environment of their own, and the display servers each test gets for
// itself - an X server (Xvfb), bare or with a window manager (openbox), and
// a headless Wayland compositor (weston) in a runtime folder of its own.
// Nothing here reaches the display or session the tests were started from.

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "settings/testing/temp_dir.h"

using Environment = std::vector<std::string>;

/// This process's environment without any display, session or Qt variable
/// (DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR, QT_*, ...), followed by
/// `extra` ("NAME=value"), whose variables replace this process's own.
Environment CleanEnvironment(const Environment& extra = {});

/// A program started in the background; ended (SIGTERM, then SIGKILL) when
/// the object goes, unless it has ended already.
class Process {
 public:
  /// Standard input is /dev/null; standard output and error go to `output`.
  Process(const std::vector<std::string>& command, const Environment& environment,
          const std::string& output = "/dev/null");
  /// Takes over a child process already started.
  explicit Process(pid_t child) : pid_(child) {}
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  /// Waits for the end; the exit code (128 + signal when killed), or -1
  /// when it is still running after `timeout`.
  int Wait(std::chrono::milliseconds timeout);
  /// Waits for the end, however long it takes; the exit code.
  int WaitForEnd();
  bool Running();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int exit_code_ = -1;
};

struct Finished {
  int exit_code = -1;  // -1: ended by the timeout
  std::string output;  // standard output and error together
};

/// Runs a command to its end, ending it after `timeout`.
Finished RunCommand(const std::vector<std::string>& command, const Environment& environment,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20));
/// Runs a command to its end, however long it takes on a busy machine: the
/// test's own time limit is the only bound.
Finished RunToEnd(const std::vector<std::string>& command, const Environment& environment);

/// Polls `done` every 20 ms until it holds or `timeout` has passed.
template <class Condition>
bool WaitFor(Condition done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    struct timespec pause {
      0, 20'000'000
    };
    nanosleep(&pause, nullptr);
  }
  return true;
}

/// Xvfb on a display number of its own choosing, 1600x1200, kept alive
/// while it lives; with `window_manager`, openbox runs on it too.
class XServer {
 public:
  explicit XServer(bool window_manager = false);
  const std::string& display() const { return display_; }
  /// CleanEnvironment with DISPLAY set to this server and `extra`.
  Environment ClientEnvironment(const Environment& extra = {}) const;
  /// The X window id of the first top-level window titled `title`, waiting
  /// for it up to 60 s (a start on a busy machine, under a sanitizer, takes
  /// long); "" when none comes. With `visible`, only a window on screen.
  std::string FindWindow(const std::string& title, bool visible = false) const;
  /// xdotool with `arguments` on this display.
  Finished Xdotool(const std::vector<std::string>& arguments) const;
  /// Clicks at `x`, `y` of `window` until the window has the input focus,
  /// for up to 60 s; false when it never gets it. A click that comes before
  /// the window manager has taken the window in is lost, so one is not
  /// enough on a busy machine; click where no control is.
  bool ClickUntilFocused(const std::string& window, int x, int y) const;

 private:
  TempDir folder_;
  std::string display_;
  std::unique_ptr<Process> server_;
  std::unique_ptr<Process> window_manager_;
};

/// A screenshot: 8-bit red, green and blue per pixel, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  int Luminance(int x, int y) const;
  /// Writes the rectangle, enlarged `times`, as a grey PNM (P5) file.
  void WriteGrey(const std::string& file, int left, int top, int width, int height,
                 int times) const;
};

/// The X window's contents as the X server holds them (xwd).
Picture GrabWindow(const XServer& server, const std::string& window);

/// weston on its headless back end, with a runtime folder of its own
/// (XDG_RUNTIME_DIR, mode 0700), kept alive while it lives.
class WaylandCompositor {
 public:
  WaylandCompositor();
  /// CleanEnvironment for a Wayland client of this compositor, with `extra`.
  Environment ClientEnvironment(const Environment& extra = {}) const;
  /// What weston wrote, for failure messages.
  std::string Log() const;

 private:
  TempDir runtime_;
  TempDir logs_;
  std::unique_ptr<Process> compositor_;
};

/// A copy of the built launcher in a folder of its own, its settings file
/// beside it, and copies of the recorder to launch.
class LauncherCopy {
 public:
  LauncherCopy();

  /// A recorder named `name` in the folder: each start appends a line to
  /// `name`.log beside it.
  std::string Recorder(const std::string& name) const;
  /// Lines the recorder `name` logged, once it has logged `expected` (or
  /// after two minutes, when that never comes).
  size_t Starts(const std::string& name, size_t expected) const;
  void WriteSettings(const std::string& text) const { TempDir::WriteFile(settings, text); }
  /// The value of a key in the settings file, or "<missing>".
  std::string Setting(const std::string& section, const std::string& key) const;
  /// The variables that make the test plugin (app/e2e/driver_plugin_qt.cpp) play
  /// `script` inside the launcher.
  Environment Driver(const std::string& script) const;

  TempDir folder;
  std::string launcher = folder.File("tolvane-loader");
  std::string settings = folder.File("tolvane-loader.ini");
};
