#include "rotation/daily_launch.h"

#include "settings/settings_layout.h"

namespace {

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
    DayNumber next = ini.ReadDate(kNextSection, kNextDateKey, today());
    return next == today();
  };
  auto next_date_is_tomorrow = [&](DayNumber fallback) {
    DayNumber next = ini.ReadDate(kNextSection, kNextDateKey, fallback);
    return next == tomorrow();
  };

  // A next launch date that is neither today nor tomorrow is stale: days were
  // missed or the clock moved. It becomes today, so a rotation launch follows.
  if (!next_date_is_today() && !next_date_is_tomorrow(tomorrow())) {
    ini.WriteDate(kNextSection, kNextDateKey, today());
  }

  if (next_date_is_tomorrow(today())) {
    host.LaunchCall(ini.ReadString(kTodaySection, kTodayProgramKey, kTodayProgramDefault));
    host.QuitRequest();
  }

  if (ini.ReadString(kFirstSection, kFirstRunFlagKey, kFirstRunFlagDefault) == kSetupDue) {
    ini.WriteDate(kNextSection, kNextDateKey, tomorrow());
    host.OpenFirstRunSetup();
    return;
  }

  if (next_date_is_today()) {
    int32_t slot = ini.ReadInteger(kNextSection, kSlotIndexKey, kSlotIndexDefault);
    std::string command_text =
        ini.ReadString(kProgramsSection, ProgramSlotKey(slot), kProgramSlotDefault);
    ini.WriteDate(kNextSection, kNextDateKey, tomorrow());
    host.LaunchCall(command_text);
    ini.WriteString(kTodaySection, kTodayProgramKey, command_text);
    int32_t highest_slot = ini.ReadInteger(kProgramsSection, kHighestSlotKey, kHighestSlotDefault);
    ini.WriteInteger(kNextSection, kSlotIndexKey,
                     highest_slot == slot ? kFirstSlot : NextSlotIndex(slot));
  }

  ini.UpdateFile();
  host.QuitRequest();
}

namespace {

// Leaves the guard on every way out of the decision.
class GuardHeld {
 public:
  GuardHeld(DecisionGuard& guard, const std::string& settings_path)
      : guard_(guard), entered_(guard.Enter(settings_path)) {}
  ~GuardHeld() {
    if (entered_) guard_.Leave();
  }
  GuardHeld(const GuardHeld&) = delete;
  GuardHeld& operator=(const GuardHeld&) = delete;

 private:
  DecisionGuard& guard_;
  bool entered_;
};

}  // namespace

void RunDailyLaunchDecision(const std::string& settings_path, const SettingsContext& context,
                            LaunchHost& host, DecisionGuard& guard) {
  GuardHeld held(guard, settings_path);
  RunDailyLaunchDecision(settings_path, context, host);
}
