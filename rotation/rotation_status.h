#pragma once
// What the settings file holds for the rotation, and what the next starts
// will do with it. The forecast is the daily launch decision itself, run on
// the file's values with its writes kept in memory: the same reads, the
// same defaults and the same rules as a start, and nothing written. A write
// that the store says the file would refuse fails in the forecast as well.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings_file.h"

/// One launch call of a start, known by where its command text came from.
struct ForecastLaunch {
  enum class Source {
    kTodaysProgram,  // a repeat launch
    kProgramSlot,    // the rotation launch of `slot`
  };
  std::string command_text;
  Source source = Source::kProgramSlot;
  int32_t slot = 0;
  /// Why the launch call would not start the text (launch_call.h).
  std::optional<std::string> cannot_start;
  bool operator==(const ForecastLaunch&) const = default;
};

/// What one start does, in the decision's own terms.
struct StartForecast {
  /// The launch calls, in order, the empty text included.
  std::vector<ForecastLaunch> launches;
  bool opens_setup = false;
  /// The start ends by itself: a quit request was issued and no New User
  /// window keeps the start up.
  bool ends_by_itself = false;
  /// The next launch date was stale, and the start first sets it to today.
  bool sets_date_to_today = false;
  /// A write the file refuses stops the decision: the message of the error
  /// box the start then shows; the launches above are the ones made before
  /// it. Such a start does not end by itself: the box's own message loop
  /// takes any quit request made before it, and the Loading window stays up.
  std::optional<std::string> write_error = std::nullopt;
  bool operator==(const StartForecast&) const = default;

  /// Whether the start makes a rotation launch.
  bool MakesRotationLaunch() const;
};

/// Why a launch call would not start a command text (WhyLaunchCannotStart
/// in the launcher).
using LaunchCheck = std::function<std::optional<std::string>(const std::string& command_text)>;

struct RotationStatus {
  /// The program slots from 0 up to the highest slot index, at most the
  /// setup's five; empty when the highest slot index is negative.
  std::vector<std::string> programs;
  int32_t highest_slot = 0;
  /// The slot the next rotation launch starts.
  int32_t slot_index = 0;
  std::string today_program;
  /// Nothing when the date is missing, empty or no valid date.
  std::optional<DayNumber> next_date;
  DayNumber today = 0;
  /// A start today.
  StartForecast next_start;
  /// The first start of the next day, after that start.
  StartForecast next_day_first_start;
  /// A start today opens the New User window where its writes go through
  /// (whether or not this file takes them).
  bool setup_due = false;
  /// A write was cut off; the values above are the file's once the next
  /// start has completed it.
  bool interrupted_write = false;
};

/// Reads the settings file at `settings_path` as a start reads it; a
/// missing, empty or unreadable file gives the defaults. Never writes.
/// Each forecast launch is checked with `check`.
RotationStatus ReadRotationStatus(const std::string& settings_path, const SettingsContext& context,
                                  const LaunchCheck& check);
