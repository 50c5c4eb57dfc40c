// The regional date settings on Windows: the locale of the program's thread.
#include <windows.h>

#include <string>

#include "settings/date_format.h"
#include "settings/date_names_win32.h"
#include "settings/short_date.h"

namespace {

// The text of one locale setting, or nothing when the call fails.
bool LocaleText(LCID locale, LCTYPE item, int buffer_size, std::string& text) {
  std::string buffer(buffer_size, '\0');
  const int count = GetLocaleInfoA(locale, item, buffer.data(), buffer_size);
  if (count <= 0) return false;
  buffer.resize(count - 1);  // the count includes the closing null
  text = buffer;
  return true;
}

void TakeName(LCID locale, LCTYPE item, std::string& name) {
  std::string text;
  if (LocaleText(locale, item, 256, text) && !text.empty()) name = text;
}

}  // namespace

DateFormatSettings LoadDateFormatSettings() {
  DateFormatSettings settings;
  const LCID locale = GetThreadLocale();

  std::string text;
  if (LocaleText(locale, LOCALE_SSHORTDATE, 256, text)) settings.short_date_format = text;
  // A buffer of two characters holds a separator of one character only; a
  // longer regional separator fails the call and keeps "/".
  if (LocaleText(locale, LOCALE_SDATE, 2, text) && !text.empty()) settings.date_separator = text[0];

  // The names are 38 more calls, which only a format that writes a name needs.
  if (ShortDateFormatWritesNames(settings.short_date_format)) LoadDateNames(locale, settings);
  return settings;
}

void LoadDateNames(LCID locale, DateFormatSettings& settings) {
  for (int month = 0; month < 12; ++month) {
    TakeName(locale, LOCALE_SABBREVMONTHNAME1 + month, settings.short_month_names[month]);
    TakeName(locale, LOCALE_SMONTHNAME1 + month, settings.long_month_names[month]);
  }
  // The locale's day names start at Monday; the name lists start at Sunday.
  for (int day = 0; day < 7; ++day) {
    const int index = (day + 1) % 7;
    TakeName(locale, LOCALE_SABBREVDAYNAME1 + day, settings.short_day_names[index]);
    TakeName(locale, LOCALE_SDAYNAME1 + day, settings.long_day_names[index]);
  }
}
