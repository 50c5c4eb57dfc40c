#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "settings/date_format.h"
#include "settings/short_date.h"

namespace {

// Sets LC_ALL for one test and puts the earlier value back afterwards.
class ScopedLcAll {
 public:
  explicit ScopedLcAll(const char* value) {
    if (const char* earlier = std::getenv("LC_ALL")) earlier_ = earlier;
    setenv("LC_ALL", value, 1);
  }
  ~ScopedLcAll() {
    if (earlier_)
      setenv("LC_ALL", earlier_->c_str(), 1);
    else
      unsetenv("LC_ALL");
  }

 private:
  std::optional<std::string> earlier_;
};

TEST(LoadDateFormatSettingsTest, TheCLocaleAndUnknownLocalesGiveTheDefaults) {
  const DateFormatSettings defaults;
  for (const char* locale : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8"}) {
    SCOPED_TRACE(locale);
    ScopedLcAll lc_all(locale);
    const DateFormatSettings loaded = LoadDateFormatSettings();
    EXPECT_EQ(loaded.short_date_format, "m/d/yy");
    EXPECT_EQ(loaded.date_separator, '/');
    EXPECT_EQ(loaded.short_month_names, defaults.short_month_names);
    EXPECT_EQ(loaded.long_day_names, defaults.long_day_names);
  }
}

// Runs where the German locale is installed.
TEST(LoadDateFormatSettingsTest, TakesFormatSeparatorAndNamesFromTheLocale) {
  ScopedLcAll lc_all("de_DE.UTF-8");
  locale_t german = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (german == static_cast<locale_t>(0)) GTEST_SKIP() << "no de_DE.UTF-8 locale here";
  freelocale(german);

  const DateFormatSettings loaded = LoadDateFormatSettings();
  EXPECT_EQ(loaded.short_date_format, "dd/mm/yyyy");
  EXPECT_EQ(loaded.date_separator, '.');
  EXPECT_EQ(loaded.long_month_names[2], "M\xC3\xA4rz");
  EXPECT_EQ(loaded.long_day_names[0], "Sonntag");
  EXPECT_EQ(loaded.short_day_names[6], "Sa");
  EXPECT_EQ(WriteShortDate(*DayNumberOf(2024, 3, 5), loaded), "05.03.2024");
}

TEST(LoadDateFormatSettingsTest, LeavesTheProgramsLocaleAlone) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  ScopedLcAll lc_all("C.UTF-8");
  LoadDateFormatSettings();
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

}  // namespace
