#pragma once
// The start at login (--autostart on|off, and its line in --status): one
// entry at a fixed place of the user's session start-up that starts this
// very executable. Linux: $XDG_CONFIG_HOME/autostart/tolvane-loader.desktop
// (the entry that the install writes); Windows: the shortcut "Tolvane
// Loader.lnk" in the user's Startup folder.
//
// The entry at that place counts as the launcher's own only while it starts
// this executable: an entry that starts another program (another copy of
// the launcher included) is never replaced nor removed. The settings file
// is never read nor written here.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

/// A failure to reach or change the entry; what() says what and why.
class AutostartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// What lies at the entry's place.
struct FoundEntry {
  std::string program;        // the program it starts; empty when it names none
  bool starts_this = false;   // the program is this executable
  bool switched_off = false;  // the entry is there but says not to start
  bool as_written = false;    // it is exactly what Write() writes
};

/// The platform's side: where the entry lies and how it is read, written
/// and removed. Tests replace it.
class AutostartPlace {
 public:
  virtual ~AutostartPlace() = default;
  /// The entry's full path; throws AutostartError where there is no such
  /// place (no home folder, no Startup folder).
  virtual std::string EntryPath() const = 0;
  /// This executable's full path.
  virtual std::string ThisExecutable() const = 0;
  /// The entry at EntryPath(); nothing when there is none.
  virtual std::optional<FoundEntry> Read() const = 0;
  /// Puts the entry that starts this executable in place, in one step
  /// (making the folder where it is missing); throws AutostartError.
  virtual void Write() = 0;
  /// Removes the entry; throws AutostartError.
  virtual void Remove() = 0;
};

/// The platform's own place for this executable.
std::unique_ptr<AutostartPlace> SystemAutostartPlace();

enum class LoginStart {
  kOn,           // the entry starts this executable
  kOff,          // no entry
  kSwitchedOff,  // the launcher's entry, switched off in it
  kOther,        // the entry starts another program
  kUnknown,      // the place cannot be reached
};

struct AutostartState {
  LoginStart start = LoginStart::kUnknown;
  std::string entry_path;  // empty with kUnknown
  std::string program;     // what the entry starts (kOn, kSwitchedOff, kOther)
  std::string problem;     // why, with kUnknown
};

/// Where the start at login stands for this executable; never throws.
AutostartState ReadAutostartState(const AutostartPlace& place);

/// The answer to --autostart on or off: one line for the user, and the exit
/// code (0 done or nothing to do; 1 the entry cannot be changed).
struct AutostartAnswer {
  int exit_code = 0;
  std::string text;
};

AutostartAnswer TurnAutostart(AutostartPlace& place, bool on);
