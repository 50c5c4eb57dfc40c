#pragma once
// What the installation tests share: a home folder of its own for a user
// whose folder name holds a blank, the recorder program that the installed
// launcher is to launch, `make install`'s step into that home, the values
// of a desktop entry, and the checks of the entries and the first start of
// what was installed.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/e2e/desktop/test_desktop.h"
#include "app/e2e/launcher_exit.h"

/// The environment of a user whose home is `home` (this process's own
/// without display and session, with `variables`), never this process's
/// own home.
inline Environment HomeEnvironment(const std::string& home, const Environment& variables) {
  Environment environment = CleanEnvironment(variables);
  for (const std::string& variable : environment) {
    if (variable.rfind("HOME=", 0) == 0 && variable != "HOME=" + home) {
      throw std::logic_error("the test would install into " + variable);
    }
  }
  return environment;
}

/// What `make install` does (this build's install rules), for the user of
/// `home`, run to its end.
inline Finished InstallInto(const std::string& home, const Environment& variables) {
  return RunToEnd({TOLVANE_CMAKE, "--install", TOLVANE_BINARY_DIR, "--component", "user"},
                  HomeEnvironment(home, variables));
}

/// The value of `key` in the desktop entry text `text`, or "<missing>".
inline std::string EntryValue(const std::string& text, const std::string& key) {
  size_t start = text.find("\n" + key + "=");
  if (start == std::string::npos) return "<missing>";
  start += key.size() + 2;
  return text.substr(start, text.find('\n', start) - start);
}

/// The value of `key` in the desktop entry file `entry`, or "<missing>".
inline std::string EntryFileValue(const std::string& entry, const std::string& key) {
  return EntryValue(TempDir::ReadFile(entry), key);
}

/// The fixture of an installation test, on top of `Base` (a GoogleTest
/// fixture class).
template <class Base>
class UserInstallTest : public Base {
 protected:
  /// Whether the desktop entry file `entry` passes desktop-file-validate.
  static ::testing::AssertionResult ValidEntry(const std::string& entry) {
    Finished validated = RunToEnd({"desktop-file-validate", entry}, CleanEnvironment());
    if (validated.exit_code == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << entry << "\n" << validated.output;
  }

  /// Sets the installed launcher's settings file `settings` up with one
  /// program, the recorder "due", runs `command` as `environment` has it,
  /// and checks that the start launched the recorder and recorded today's
  /// program.
  void StartsTheDueProgram(const std::vector<std::string>& command, const Environment& environment,
                           const std::string& settings) {
    TempDir::WriteFile(
        settings, "[First]\nFirst=No\n[Programs]\nTotal=0\n0=" + programs.Recorder("due") + "\n");
    Finished run = RunToEnd(command, environment);
    EXPECT_TRUE(LauncherEndedWith(0, run.exit_code, run.output, settings));
    EXPECT_EQ(programs.Starts("due", 1), 1u);
    EXPECT_NE(TempDir::ReadFile(settings).find("[today]"), std::string::npos);
  }

  LauncherCopy programs;  // holds the recorder to launch
  TempDir folder;
  std::string home = folder.File("home of a user");
};
