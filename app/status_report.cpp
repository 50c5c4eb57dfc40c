#include "app/status_report.h"

#include <algorithm>
#include <cstdio>

#include "settings/short_date.h"
#include "settings/text_encoding.h"
#include "toolkit/error_text.h"

namespace {

// A command text as a terminal may show it: control characters written as
// \xNN, so that a hand-edited file cannot move the cursor or recolour it.
std::string Shown(const std::string& text) {
  std::string shown;
  // Unsigned, because where char is signed a byte from 0x80 up would be negative, pass the test
  // below 0x20 and be escaped, which would break up UTF-8 letters.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  quoted += Shown(text);
  quoted += '"';
  return quoted;
}

// Appends `item` to a list, with `separator` before all but the first.
// (Built with appends: GCC 12 warns falsely of overlapping copies in
// "literal" + string at -O3.)
void AppendListed(std::string& list, const char* separator, const std::string& item) {
  // An empty list means "no items yet", so an item must not be empty itself. The callers keep to
  // this: a JSON string has at least its two quotes, and the sentence parts are never blank.
  if (!list.empty()) list += separator;
  list += item;
}

// A JSON string; every byte that belongs to no UTF-8 character is
// replaced first, so that any text gives valid JSON.
std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (char c : ValidUtf8(text)) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

// The launches that start or open something, with why each cannot start:
// the empty text starts nothing and is not listed.
std::string JsonStart(const StartForecast& start) {
  std::string launches;
  std::string cannot_start;
  for (const ForecastLaunch& launch : start.launches) {
    if (launch.command_text.empty()) continue;
    AppendListed(launches, ",", JsonString(launch.command_text));
    AppendListed(cannot_start, ",",
                 launch.cannot_start ? JsonString(*launch.cannot_start) : "null");
  }
  return std::string("{\"launches\":[") + launches + "],\"cannot_start\":[" + cannot_start +
         "],\"opens_setup\":" + (start.opens_setup ? "true" : "false") +
         ",\"ends_by_itself\":" + (start.ends_by_itself ? "true" : "false") + ",\"write_error\":" +
         (start.write_error ? JsonString(ErrorBoxText(*start.write_error)) : "null") + "}";
}

// Where a launched text comes from, as the list of programs numbers it.
std::string SourceText(const ForecastLaunch& launch, const RotationStatus& status) {
  if (launch.source == ForecastLaunch::Source::kTodaysProgram) return "today's program";
  if (launch.slot >= 0 && static_cast<size_t>(launch.slot) < status.programs.size()) {
    return "program " + std::to_string(launch.slot + 1) + " in rotation";
  }
  return "slot " + std::to_string(launch.slot) + " in rotation";
}

// One launch call, in the words of the launch notice where it cannot start.
std::string LaunchText(const ForecastLaunch& launch, const RotationStatus& status) {
  const bool repeat = launch.source == ForecastLaunch::Source::kTodaysProgram;
  const std::string source = SourceText(launch, status);
  if (launch.command_text.empty()) {
    return repeat ? "starts nothing: it repeats today's program, which is none"
                  : "starts nothing: " + source + " is empty";
  }
  if (launch.cannot_start) {
    return "cannot start " + Quoted(launch.command_text) + " (" + source +
           "): " + Shown(*launch.cannot_start);
  }
  return "starts " + Quoted(launch.command_text) + (repeat ? " again (" : " (") + source + ")";
}

// One start, in a sentence.
std::string StartText(const StartForecast& start, const RotationStatus& status) {
  std::string text;
  for (const ForecastLaunch& launch : start.launches) {
    AppendListed(text, ", then ", LaunchText(launch, status));
  }
  if (start.opens_setup) {
    AppendListed(text, ", then ", "opens the New User window (setup is still due)");
  }
  if (start.write_error) {
    AppendListed(text, ", then ",
                 "stops at the error box " + Quoted(ErrorBoxText(*start.write_error)) +
                     (start.ends_by_itself ? " and ends once it is answered"
                                           : "; the Loading window stays up until it is closed"));
  }
  return text.empty() ? "does nothing" : text;
}

// What the next start does with the next launch date, from the forecast.
std::string DateEffect(const RotationStatus& status) {
  const StartForecast& next = status.next_start;
  if (next.MakesRotationLaunch()) {
    return next.sets_date_to_today
               ? "the next start sets it to today and makes the day's rotation launch"
               : "the next start makes the day's rotation launch";
  }
  if (next.opens_setup) return "no rotation launch while setup is due";
  if (next.write_error) return "the next start cannot write it";
  if (status.next_day_first_start.MakesRotationLaunch()) {
    return "the next rotation launch is the first start of the next day";
  }
  return "";
}

std::string DateText(const RotationStatus& status, const DateFormatSettings& format) {
  std::string effect = DateEffect(status);
  if (!status.next_date) return effect.empty() ? "none" : "none (" + effect + ")";
  std::string relation = *status.next_date == status.today ? "today"
                         : *status.next_date == NextDay(status.today)
                             ? "tomorrow"
                             : "neither today nor tomorrow";
  if (!effect.empty()) relation += ": " + effect;
  return WriteShortDate(*status.next_date, format) + " (" + relation + ")";
}

// The first lines about the programs.
std::string ProgramsText(const RotationStatus& status) {
  bool any_chosen = std::any_of(status.programs.begin(), status.programs.end(),
                                [](const std::string& program) { return !program.empty(); });
  std::string text;
  if (status.setup_due) {
    if (!any_chosen) return "Setup is still due: no programs have been chosen yet.\n";
    text = "Setup is still due: until it is done, the rotation launches none of these.\n";
  }
  text += "Programs, in rotation order:\n";
  for (size_t slot = 0; slot < status.programs.size(); ++slot) {
    text += "  " + std::to_string(slot + 1) + ". " + Quoted(status.programs[slot]);
    if (static_cast<int32_t>(slot) == status.slot_index) text += "  <- next in rotation";
    text += "\n";
  }
  if (status.programs.empty()) {
    text += "  none (the highest slot index is " + std::to_string(status.highest_slot) + ")\n";
  }
  return text;
}

std::string LoginStartText(const AutostartState& login) {
  switch (login.start) {
    case LoginStart::kOn:
      return "on, from " + Shown(login.entry_path);
    case LoginStart::kOff:
      return "off (--autostart on turns it on)";
    case LoginStart::kSwitchedOff:
      return "off, switched off in " + Shown(login.entry_path) + " (--autostart on turns it on)";
    case LoginStart::kOther:
      return "off for this launcher: " + Shown(login.entry_path) +
             (login.program.empty() ? " starts no program" : " starts " + Quoted(login.program));
    case LoginStart::kUnknown:
      break;
  }
  return "unknown (" + Shown(login.problem) + ")";
}

std::string LoginStartJson(const AutostartState& login) {
  bool has_entry = login.start != LoginStart::kOff && login.start != LoginStart::kUnknown;
  return std::string("{\"on\":") + (login.start == LoginStart::kOn ? "true" : "false") +
         ",\"entry\":" + (has_entry ? JsonString(login.entry_path) : "null") +
         ",\"starts\":" + (has_entry ? JsonString(login.program) : "null") + "}";
}

}  // namespace

std::string StatusText(const RotationStatus& status, const std::string& settings_path,
                       const DateFormatSettings& format, const AutostartState& login_start) {
  std::string text = "Settings file: " + Shown(settings_path) + "\n";
  text += ProgramsText(status);
  text += "Today's program: " +
          (status.today_program.empty() ? std::string("none") : Quoted(status.today_program)) +
          "\n";
  text += "Next launch date: " + DateText(status, format) + "\n";
  text += "Next start: " + StartText(status.next_start, status) + "\n";
  text +=
      "First start of the next day, after it: " + StartText(status.next_day_first_start, status) +
      "\n";
  if (status.next_start.write_error) {
    text += "The settings file cannot be written: the next start stops at the error box " +
            Quoted(ErrorBoxText(*status.next_start.write_error)) + ".\n";
  } else if (status.next_day_first_start.write_error) {
    text +=
        "The settings file cannot be written: the first start of the next day stops at the "
        "error box " +
        Quoted(ErrorBoxText(*status.next_day_first_start.write_error)) + ".\n";
  }
  if (status.interrupted_write) {
    text += "An interrupted write will be completed at the next start.\n";
  }
  text += "Start at login: " + LoginStartText(login_start) + "\n";
  return text;
}

std::string StatusJson(const RotationStatus& status, const std::string& settings_path,
                       const DateFormatSettings& format, const AutostartState& login_start) {
  std::string programs;
  for (const std::string& program : status.programs) {
    AppendListed(programs, ",", JsonString(program));
  }
  std::string next_date =
      status.next_date ? JsonString(WriteShortDate(*status.next_date, format)) : "null";
  return "{\"settings_file\":" + JsonString(settings_path) +
         ",\"setup_due\":" + (status.setup_due ? "true" : "false") + ",\"programs\":[" + programs +
         "],\"highest_slot_index\":" + std::to_string(status.highest_slot) +
         ",\"slot_index\":" + std::to_string(status.slot_index) +
         ",\"today_program\":" + JsonString(status.today_program) +
         ",\"next_launch_date\":" + next_date +
         ",\"today\":" + JsonString(WriteShortDate(status.today, format)) +
         ",\"next_start\":" + JsonStart(status.next_start) +
         ",\"next_day_first_start\":" + JsonStart(status.next_day_first_start) +
         ",\"interrupted_write\":" + (status.interrupted_write ? "true" : "false") +
         ",\"start_at_login\":" + LoginStartJson(login_start) + "}\n";
}
