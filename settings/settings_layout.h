#pragma once
// The settings file's layout: every section and key the launcher reads or
// writes, spelled as stored, and the default each read passes.

#include <cstdint>
#include <string>

#include "base/whole_number.h"

/// First-run flag: setup is due while the key is missing or holds exactly
/// kSetupDue; the confirmed setup writes kSetupDone.
inline constexpr const char* kFirstSection = "First";
inline constexpr const char* kFirstRunFlagKey = "First";
inline constexpr const char* kSetupDue = "Yes";
inline constexpr const char* kSetupDone = "No";
inline constexpr const char* kFirstRunFlagDefault = kSetupDue;

/// Next launch date, a short date text. Its read default is today or
/// tomorrow, depending on the step of the daily launch decision.
inline constexpr const char* kNextSection = "Next";
inline constexpr const char* kNextDateKey = "Date";

/// Slot index: the program slot the next rotation launch starts. The
/// rotation starts over at kFirstSlot.
inline constexpr const char* kSlotIndexKey = "Program";  // in kNextSection
inline constexpr int32_t kSlotIndexDefault = 0;
inline constexpr int32_t kFirstSlot = 0;

/// Program slots, each a command text under the slot index in decimal; the
/// setup writes at most kProgramSlots of them, "0" to "4".
inline constexpr const char* kProgramsSection = "Programs";
inline constexpr const char* kProgramSlotDefault = "";
inline constexpr int kProgramSlots = 5;
inline std::string ProgramSlotKey(int32_t slot) { return WholeNumberText(slot); }

/// Highest slot index: the number of programs minus one, not the number.
inline constexpr const char* kHighestSlotKey = "Total";  // in kProgramsSection
inline constexpr int32_t kHighestSlotDefault = 5;

/// Today's program: the command text of the latest rotation launch.
inline constexpr const char* kTodaySection = "today";
inline constexpr const char* kTodayProgramKey = "program";
inline constexpr const char* kTodayProgramDefault = "";
