#include "rotation/daily_launch.h"

#include "base/whole_number.h"

namespace {

// Section and key names of the settings file, spelled as stored.
constexpr const char* kFirstSection = "First";
constexpr const char* kFirstKey = "First";
constexpr const char* kNextSection = "Next";
constexpr const char* kDateKey = "Date";
constexpr const char* kProgramKey = "Program";
constexpr const char* kProgramsSection = "Programs";
constexpr const char* kTotalKey = "Total";
constexpr const char* kTodaySection = "today";
constexpr const char* kTodayProgramKey = "program";

// Two's-complement successor: the rotation index wraps like a 32-bit integer.
int32_t NextSlotIndex(int32_t index) {
  return static_cast<int32_t>(static_cast<uint32_t>(index) + 1u);
}

}  // namespace

void RunDailyLaunchDecision(const std::string& settings_path, const SettingsContext& context,
                            LaunchHost& host) {
  // Today is asked afresh at every use, so a start that spans midnight sees
  // the day change where it happens instead of working from a stale copy.
  auto today = [&] { return TodayDayNumber(context.clock); };
  auto tomorrow = [&] { return NextDay(today()); };

  TIniFile ini(settings_path, context);

  // Read with today (or tomorrow) as the default, then compared with today
  // (or tomorrow) asked again: a missing or unreadable date acts as the default.
  auto next_date_is_today = [&] {
    DayNumber next = ini.ReadDate(kNextSection, kDateKey, today());
    return next == today();
  };
  auto next_date_is_tomorrow = [&](DayNumber fallback) {
    DayNumber next = ini.ReadDate(kNextSection, kDateKey, fallback);
    return next == tomorrow();
  };

  // A next launch date that is neither today nor tomorrow is stale: days were
  // missed or the clock moved. It becomes today, so a rotation launch follows.
  if (!next_date_is_today() && !next_date_is_tomorrow(tomorrow())) {
    ini.WriteDate(kNextSection, kDateKey, today());
  }

  if (next_date_is_tomorrow(today())) {
    host.LaunchCall(ini.ReadString(kTodaySection, kTodayProgramKey, ""));
    host.QuitRequest();
  }

  if (ini.ReadString(kFirstSection, kFirstKey, "Yes") == "Yes") {
    ini.WriteDate(kNextSection, kDateKey, tomorrow());
    host.OpenFirstRunSetup();
    return;
  }

  if (next_date_is_today()) {
    int32_t slot = ini.ReadInteger(kNextSection, kProgramKey, 0);
    std::string command_text = ini.ReadString(kProgramsSection, WholeNumberText(slot), "");
    ini.WriteDate(kNextSection, kDateKey, tomorrow());
    host.LaunchCall(command_text);
    ini.WriteString(kTodaySection, kTodayProgramKey, command_text);
    int32_t highest_slot = ini.ReadInteger(kProgramsSection, kTotalKey, 5);
    ini.WriteInteger(kNextSection, kProgramKey, highest_slot == slot ? 0 : NextSlotIndex(slot));
  }

  ini.UpdateFile();
  host.QuitRequest();
}
