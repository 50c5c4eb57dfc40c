#include "rotation/rotation_status.h"

#include <algorithm>

#include "base/exceptions.h"
#include "base/whole_number.h"
#include "rotation/daily_launch.h"
#include "settings/dry_run_profile_store.h"
#include "settings/settings_layout.h"
#include "settings/short_date.h"

namespace {

// The store of a dry run, noting what the decision reads and writes: the
// value read last before a launch call is where the launched text came from.
class NotingStore : public ProfileStore {
 public:
  NotingStore(ProfileStore& store, std::string today_text)
      : store_(store), today_text_(std::move(today_text)) {}

  std::string Read(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& fallback) override {
    last_read_section_ = section;
    last_read_key_ = key;
    return store_.Read(path, section, key, fallback);
  }
  bool Write(const std::string& path, const std::string& section, const std::string& key,
             const std::string& value) override {
    if (!store_.Write(path, section, key, value)) return false;
    if (section == kNextSection && key == kNextDateKey && value == today_text_) {
      wrote_today_as_date_ = true;
    }
    return true;
  }
  void Flush(const std::string& path) override { store_.Flush(path); }
  WriteRefusal WriteRefusalOf(const std::string& path) override {
    return store_.WriteRefusalOf(path);
  }

  /// Where a text just read came from, as a launch of it.
  ForecastLaunch LaunchOfLastRead(const std::string& command_text) const {
    ForecastLaunch launch;
    launch.command_text = command_text;
    if (last_read_section_ == kTodaySection && last_read_key_ == kTodayProgramKey) {
      launch.source = ForecastLaunch::Source::kTodaysProgram;
    } else {
      launch.slot = ParseWholeNumber(last_read_key_).value_or(0);
    }
    return launch;
  }
  bool wrote_today_as_date() const { return wrote_today_as_date_; }

 private:
  ProfileStore& store_;
  std::string today_text_;
  std::string last_read_section_;
  std::string last_read_key_;
  bool wrote_today_as_date_ = false;
};

// The file as if every write went through: what a start would do where it
// could write.
class RefusingNothing : public ProfileStore {
 public:
  explicit RefusingNothing(ProfileStore& store) : store_(store) {}
  std::string Read(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& fallback) override {
    return store_.Read(path, section, key, fallback);
  }
  bool Write(const std::string&, const std::string&, const std::string&,
             const std::string&) override {
    return false;  // never asked: the dry run above it keeps the writes
  }
  void Flush(const std::string&) override {}

 private:
  ProfileStore& store_;
};

class ForecastHost : public LaunchHost {
 public:
  ForecastHost(const NotingStore& store, const LaunchCheck& check) : store_(store), check_(check) {}

  void LaunchCall(const std::string& command_text) override {
    ForecastLaunch launch = store_.LaunchOfLastRead(command_text);
    launch.cannot_start = check_(command_text);
    forecast.launches.push_back(std::move(launch));
  }
  void QuitRequest() override { forecast.ends_by_itself = true; }
  void OpenFirstRunSetup() override { forecast.opens_setup = true; }

  StartForecast forecast;

 private:
  const NotingStore& store_;
  const LaunchCheck& check_;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(CivilDate today) : today_(today) {}
  CivilDate Today() const override { return today_; }

 private:
  CivilDate today_;
};

// The decision run on `day` with the writes kept in `unwritten`.
StartForecast ForecastStart(const std::string& settings_path, const SettingsContext& context,
                            DryRunProfileStore& unwritten, DayNumber day,
                            const LaunchCheck& check) {
  NotingStore noting(unwritten, WriteShortDate(day, context.date_format));
  const FixedClock clock(DateOf(day));
  const SettingsContext dry{noting, context.date_format, clock};
  ForecastHost host(noting, check);
  try {
    // Out of scope before the catch, as in the start: the quit requests
    // held so far are handed on.
    SetupKeepsTheStartUp start(host);
    RunDailyLaunchDecision(settings_path, dry, start);
  } catch (const EIniFileException& error) {
    // The start stops at the error box; a quit request made before the
    // failed write still ends it once the box is answered.
    host.forecast.write_error = error.what();
  }
  host.forecast.sets_date_to_today = noting.wrote_today_as_date();
  return host.forecast;
}

}  // namespace

bool StartForecast::MakesRotationLaunch() const {
  return std::any_of(launches.begin(), launches.end(), [](const ForecastLaunch& launch) {
    return launch.source == ForecastLaunch::Source::kProgramSlot;
  });
}

RotationStatus ReadRotationStatus(const std::string& settings_path, const SettingsContext& context,
                                  const LaunchCheck& check) {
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
  status.next_start = ForecastStart(settings_path, context, unwritten, status.today, check);
  status.next_day_first_start =
      ForecastStart(settings_path, context, unwritten, NextDay(status.today), check);

  RefusingNothing writable(context.store);
  DryRunProfileStore written_through(writable);
  status.setup_due =
      ForecastStart(settings_path, context, written_through, status.today, check).opens_setup;
  return status;
}
