#include "app/shown_status.h"

#include "app/user_output.h"

namespace {

template <class Texts>
void Convert(Texts& texts) {
  for (std::string& text : texts) text = ShownSettingsText(text);
}

void Convert(StartForecast& start) {
  for (ForecastLaunch& launch : start.launches) {
    launch.command_text = ShownSettingsText(launch.command_text);
  }
}

}  // namespace

RotationStatus ShownStatus(RotationStatus status) {
  Convert(status.programs);
  status.today_program = ShownSettingsText(status.today_program);
  Convert(status.next_start);
  Convert(status.next_day_first_start);
  return status;
}

DateFormatSettings ShownDateFormat(DateFormatSettings format) {
  format.short_date_format = ShownSettingsText(format.short_date_format);
  Convert(format.short_month_names);
  Convert(format.long_month_names);
  Convert(format.short_day_names);
  Convert(format.long_day_names);
  return format;
}
