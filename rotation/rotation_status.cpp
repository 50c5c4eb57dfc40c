#include "rotation/rotation_status.h"

#include <algorithm>

#include "rotation/daily_launch.h"
#include "settings/dry_run_profile_store.h"
#include "settings/settings_layout.h"

namespace {

class ForecastHost : public LaunchHost {
 public:
  void LaunchCall(const std::string& command_text) override {
    forecast.launches.push_back(command_text);
  }
  void QuitRequest() override { forecast.ends_by_itself = true; }
  void OpenFirstRunSetup() override { forecast.opens_setup = true; }

  StartForecast forecast;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(CivilDate today) : today_(today) {}
  CivilDate Today() const override { return today_; }

 private:
  CivilDate today_;
};

StartForecast ForecastStart(const std::string& settings_path, const SettingsContext& context) {
  ForecastHost host;
  RunDailyLaunchDecision(settings_path, context, host);
  return host.forecast;
}

}  // namespace

RotationStatus ReadRotationStatus(const std::string& settings_path,
                                  const SettingsContext& context) {
  RotationStatus status;
  status.today = TodayDayNumber(context.clock);
  status.interrupted_write = context.store.WriteInterrupted(settings_path);
  TIniFile ini(settings_path, context);

  // A date that reads the same under two defaults is one the file holds.
  DayNumber read_with_today = ini.ReadDate(kNextSection, kNextDateKey, status.today);
  DayNumber read_with_tomorrow = ini.ReadDate(kNextSection, kNextDateKey, NextDay(status.today));
  if (read_with_today == read_with_tomorrow) status.next_date = read_with_today;

  status.slot_index = ini.ReadInteger(kNextSection, kSlotIndexKey, kSlotIndexDefault);
  status.highest_slot = ini.ReadInteger(kProgramsSection, kHighestSlotKey, kHighestSlotDefault);
  int32_t listed = std::min<int32_t>(status.highest_slot, kProgramSlots - 1);
  for (int32_t slot = 0; slot <= listed; ++slot) {
    status.programs.push_back(
        ini.ReadString(kProgramsSection, ProgramSlotKey(slot), kProgramSlotDefault));
  }
  status.today_program = ini.ReadString(kTodaySection, kTodayProgramKey, kTodayProgramDefault);

  // Both starts run on one copy of the file, so the second sees what the
  // first would have written.
  DryRunProfileStore unwritten(context.store);
  const SettingsContext now{unwritten, context.date_format, context.clock};
  status.next_start = ForecastStart(settings_path, now);
  const FixedClock next_day_clock(DateOf(NextDay(status.today)));
  const SettingsContext next_day{unwritten, context.date_format, next_day_clock};
  status.next_day_first_start = ForecastStart(settings_path, next_day);
  return status;
}
