// The regional date settings on Linux: the LC_TIME part of the user's locale,
// as the locale environment names it. The locale is opened on its own, so the
// program's global locale stays as it is.
#include <langinfo.h>
#include <locale.h>

#include <string>
#include <string_view>

#include "settings/date_format.h"
#include "settings/strftime_date_format.h"

namespace {

// The C locale stands for no regional settings at all.
bool IsCLocale(std::string_view name) {
  return name.empty() || name == "C" || name == "POSIX" || name.substr(0, 2) == "C.";
}

void TakeName(locale_t locale, nl_item item, std::string& name) {
  const char* text = nl_langinfo_l(item, locale);
  if (text != nullptr && *text != '\0') name = text;
}

void TakeNames(locale_t locale, DateFormatSettings& settings) {
  constexpr nl_item kShortMonths[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                        ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
  constexpr nl_item kLongMonths[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                       MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
  // ABDAY_1 and DAY_1 are Sunday, like index 0 of the name lists.
  constexpr nl_item kShortDays[7] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
  constexpr nl_item kLongDays[7] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};

  for (int month = 0; month < 12; ++month) {
    TakeName(locale, kShortMonths[month], settings.short_month_names[month]);
    TakeName(locale, kLongMonths[month], settings.long_month_names[month]);
  }
  for (int day = 0; day < 7; ++day) {
    TakeName(locale, kShortDays[day], settings.short_day_names[day]);
    TakeName(locale, kLongDays[day], settings.long_day_names[day]);
  }
}

}  // namespace

DateFormatSettings LoadDateFormatSettings() {
  DateFormatSettings settings;
  locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return settings;

  const char* name = nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), locale);
  if (!IsCLocale(name != nullptr ? name : "")) {
    const char* d_fmt = nl_langinfo_l(D_FMT, locale);
    ShortDateSettings short_date = ShortDateSettingsFromStrftime(d_fmt != nullptr ? d_fmt : "");
    settings.short_date_format = short_date.short_date_format;
    settings.date_separator = short_date.date_separator;
    TakeNames(locale, settings);
  }
  freelocale(locale);
  return settings;
}
