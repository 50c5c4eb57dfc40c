#pragma once
// What the settings file holds for the rotation, and what the next starts
// will do with it. The forecast is the daily launch decision itself, run on
// the file's values with its writes kept in memory: the same reads, the
// same defaults and the same rules as a start, and nothing written.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings_file.h"

/// What one start does, in the decision's own terms.
struct StartForecast {
  /// The command texts handed to the launch call, in order.
  std::vector<std::string> launches;
  bool opens_setup = false;
  /// A quit request was issued: the start ends by itself, also when it
  /// opened the New User window.
  bool ends_by_itself = false;
  bool operator==(const StartForecast&) const = default;
};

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
  /// A write was cut off; the values above are the file's once the next
  /// start has completed it.
  bool interrupted_write = false;
};

/// Reads the settings file at `settings_path` as a start reads it; a
/// missing, empty or unreadable file gives the defaults. Never writes.
RotationStatus ReadRotationStatus(const std::string& settings_path, const SettingsContext& context);
