#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "settings/date_format.h"
#include "settings/short_date.h"
#include "settings/testing/temp_dir.h"

namespace {

// Sets an environment variable for one test and puts the earlier value
// back afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* earlier = std::getenv(name)) earlier_ = earlier;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (earlier_)
      setenv(name_, earlier_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> earlier_;
};

class ScopedLcAll : public ScopedVariable {
 public:
  explicit ScopedLcAll(const char* value) : ScopedVariable("LC_ALL", value) {}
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

// The German locale, built in the test's own folder from the locale
// sources (the package "locales"), so that no locale need be installed.
TEST(LoadDateFormatSettingsTest, TakesFormatSeparatorAndNamesFromTheLocale) {
  TempDir locales;
  const std::string build = "localedef -i de_DE -f UTF-8 '" + locales.File("de_DE.UTF-8") + "'";
  ASSERT_EQ(std::system(build.c_str()), 0)
      << build << " failed: are the locale sources (the package locales) installed?";
  ScopedVariable locale_path("LOCPATH", locales.path().string());
  ScopedLcAll lc_all("de_DE.UTF-8");
  locale_t german = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  ASSERT_NE(german, static_cast<locale_t>(0)) << "the built locale does not load";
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
