#include "app/status_report.h"

#include <cstdio>

#include "settings/short_date.h"

namespace {

// A command text as a terminal may show it: control characters written as
// \xNN, so that a hand-edited file cannot move the cursor or recolour it.
std::string Shown(const std::string& text) {
  std::string shown;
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
  if (!list.empty()) list += separator;
  list += item;
}

// The length of the UTF-8 sequence at `at`, or 0 when none starts there
// (a stray byte, an overlong form, a surrogate, a value above U+10FFFF).
size_t Utf8SequenceLength(const std::string& text, size_t at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (size_t at = 0; at < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    size_t length = Utf8SequenceLength(text, at);
    if (length == 0) {
      json += "\\ufffd";
      ++at;
      continue;
    }
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      json += escaped;
    } else {
      json.append(text, at, length);
    }
    at += length;
  }
  return json + "\"";
}

std::string JsonStart(const StartForecast& start) {
  std::string launches;
  for (const std::string& command : start.launches) {
    AppendListed(launches, ",", JsonString(command));
  }
  return std::string("{\"launches\":[") + launches +
         "],\"opens_setup\":" + (start.opens_setup ? "true" : "false") +
         ",\"ends_by_itself\":" + (start.ends_by_itself ? "true" : "false") + "}";
}

std::string LaunchText(const std::string& command) {
  return command.empty() ? "starts nothing (the command is empty)" : "starts " + Quoted(command);
}

// One start, in a sentence.
std::string StartText(const StartForecast& start) {
  std::string text;
  for (const std::string& command : start.launches) {
    AppendListed(text, ", then ", LaunchText(command));
  }
  if (start.opens_setup) {
    AppendListed(
        text, ", then ",
        start.ends_by_itself
            ? "shows the New User window and ends before it can be used (setup is still due)"
            : "opens the New User window (setup is still due)");
  }
  return text.empty() ? "does nothing" : text;
}

std::string DateText(const RotationStatus& status, const DateFormatSettings& format) {
  if (!status.next_date) return "none (the next start takes it as today)";
  std::string text = WriteShortDate(*status.next_date, format);
  if (*status.next_date == status.today) {
    return text + " (today: the rotation launch of the day is still due)";
  }
  if (*status.next_date == NextDay(status.today)) {
    return text + " (tomorrow: today's program has been launched)";
  }
  return text + " (neither today nor tomorrow: the next start takes it as today)";
}

}  // namespace

std::string StatusText(const RotationStatus& status, const std::string& settings_path,
                       const DateFormatSettings& format) {
  std::string text = "Settings file: " + Shown(settings_path) + "\n";
  if (status.next_start.opens_setup) {
    text += "Setup is still due: no programs have been chosen yet.\n";
  } else {
    text += "Programs, in rotation order:\n";
    for (size_t slot = 0; slot < status.programs.size(); ++slot) {
      text += "  " + std::to_string(slot + 1) + ". " + Quoted(status.programs[slot]);
      if (static_cast<int32_t>(slot) == status.slot_index) text += "  <- next in rotation";
      text += "\n";
    }
    if (status.programs.empty()) {
      text += "  none (the highest slot index is " + std::to_string(status.highest_slot) + ")\n";
    }
  }
  text += "Today's program: " +
          (status.today_program.empty() ? std::string("none") : Quoted(status.today_program)) +
          "\n";
  text += "Next launch date: " + DateText(status, format) + "\n";
  text += "Next start: " + StartText(status.next_start) + "\n";
  text += "First start of the next day, after it: " + StartText(status.next_day_first_start) + "\n";
  if (status.interrupted_write) {
    text += "An interrupted write will be completed at the next start.\n";
  }
  return text;
}

std::string StatusJson(const RotationStatus& status, const std::string& settings_path,
                       const DateFormatSettings& format) {
  std::string programs;
  for (const std::string& program : status.programs) {
    AppendListed(programs, ",", JsonString(program));
  }
  std::string next_date =
      status.next_date ? JsonString(WriteShortDate(*status.next_date, format)) : "null";
  return "{\"settings_file\":" + JsonString(settings_path) +
         ",\"setup_due\":" + (status.next_start.opens_setup ? "true" : "false") +
         ",\"programs\":[" + programs +
         "],\"highest_slot_index\":" + std::to_string(status.highest_slot) +
         ",\"slot_index\":" + std::to_string(status.slot_index) +
         ",\"today_program\":" + JsonString(status.today_program) +
         ",\"next_launch_date\":" + next_date +
         ",\"today\":" + JsonString(WriteShortDate(status.today, format)) +
         ",\"next_start\":" + JsonStart(status.next_start) +
         ",\"next_day_first_start\":" + JsonStart(status.next_day_first_start) +
         ",\"interrupted_write\":" + (status.interrupted_write ? "true" : "false") + "}\n";
}
