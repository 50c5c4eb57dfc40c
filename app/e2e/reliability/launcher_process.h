#pragma once
// The built launcher as a process of its own, for the end-to-end tests of
// reliability: a folder holding a copy of it, starts of it on Qt's offscreen
// platform (several held at a gate and let go at one moment where wanted),
// and a time limit after which a start counts as hung and is killed.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "settings/testing/temp_dir.h"

/// How one start is made.
struct LaunchOptions {
  const char* day = nullptr;             // the date faketime gives it; the real date when null
  std::string script;                    // commands for the test plugin that plays the user
  std::vector<std::string> prefix;       // run under this command, e.g. setpriv
  std::vector<std::string> environment;  // "NAME=value", added or replacing the test's
  std::chrono::seconds limit{20};        // a start still running then has hung
};

struct LaunchOutcome {
  int exit_code = -1;  // 128 + the signal's number when a signal ended it
  bool hung = false;   // still running at the limit, then killed
  std::string standard_error;
  std::string boxes;  // the message boxes the plugin saw, "caption|text|buttons" a line

  /// Ended by itself, without a signal, a sanitizer's report or a hang.
  bool EndedCleanly() const;
};

/// Holds starts back until Open(), so that they all go at one moment.
class StartGate {
 public:
  StartGate();
  ~StartGate();
  StartGate(const StartGate&) = delete;
  StartGate& operator=(const StartGate&) = delete;

  void Open();
  /// In a started child: waits until the gate opens.
  void PassInChild() const;

 private:
  int read_end_ = -1, write_end_ = -1;
};

/// A folder of its own with a copy of the launcher (so its settings file is
/// Settings()); the test plugin's scripts and logs lie elsewhere.
class LauncherFolder {
 public:
  LauncherFolder();
  /// The launcher in `folder`, made elsewhere (a file system mounted for the
  /// test), instead of a folder of its own.
  explicit LauncherFolder(const std::string& folder);

  const std::string& Folder() const { return folder_; }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }
  std::string Launcher() const { return File("tolvane-loader"); }
  std::string Settings() const { return File("tolvane-loader.ini"); }
  /// A copy of the recorder program: each start appends a line to <name>.log.
  std::string AddRecorder(const std::string& name) const;

  /// Starts the launcher, at once or, with a gate, once the gate opens.
  /// `index` tells the files of starts that run side by side apart.
  pid_t Start(const LaunchOptions& options, const StartGate* gate = nullptr, int index = 0) const;
  /// Waits for a start up to its limit.
  LaunchOutcome Wait(pid_t launcher, const LaunchOptions& options, int index = 0) const;
  LaunchOutcome Run(const LaunchOptions& options) const { return Wait(Start(options), options); }
  /// Whether a start ended cleanly (LaunchOutcome::EndedCleanly) with
  /// `expected`; if not, says why: its standard error and the settings file.
  ::testing::AssertionResult EndedCleanlyWith(const LaunchOutcome& outcome, int expected = 0) const;

 private:
  std::string DriverFile(const std::string& name) const;

  TempDir temp_;
  TempDir driver_;  // the plugin's scripts and logs, and standard error
  std::string folder_;
};
