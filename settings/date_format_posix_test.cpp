#include <gtest/gtest.h>
#include <locale.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "settings/date_format.h"
#include "settings/short_date.h"
#include "settings/testing/temp_dir.h"
#include "settings/testing/unprivileged_posix.h"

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
// sources (the package "locales"), so that no locale need be installed. It
// is loaded in a child process, which ends without the leak check: glibc
// keeps the LOCPATH that newlocale parsed, which a sanitizer reports.
TEST(LoadDateFormatSettingsTest, TakesFormatSeparatorAndNamesFromTheLocale) {
  TempDir locales;
  const std::string build = "localedef -i de_DE -f UTF-8 '" + locales.File("de_DE.UTF-8") + "'";
  ASSERT_EQ(std::system(build.c_str()), 0)
      << build << " failed: are the locale sources (the package locales) installed?";
  const std::string loaded_file = locales.File("loaded");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ScopedVariable locale_path("LOCPATH", locales.path().string());
    ScopedLcAll lc_all("de_DE.UTF-8");
    locale_t german = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (german == static_cast<locale_t>(0)) std::_Exit(2);
    freelocale(german);
    const DateFormatSettings loaded = LoadDateFormatSettings();
    TempDir::WriteFile(loaded_file, loaded.short_date_format + "\n" + loaded.date_separator + "\n" +
                                        loaded.long_month_names[2] + "\n" +
                                        loaded.long_day_names[0] + "\n" +
                                        loaded.short_day_names[6] + "\n" +
                                        WriteShortDate(*DayNumberOf(2024, 3, 5), loaded) + "\n");
    std::_Exit(0);
  }
  ASSERT_EQ(WaitFor(child), 0) << "the built locale does not load";
  EXPECT_EQ(TempDir::ReadFile(loaded_file),
            "dd/mm/yyyy\n.\nM\xC3\xA4rz\nSonntag\nSa\n05.03.2024\n");
}

TEST(LoadDateFormatSettingsTest, LeavesTheProgramsLocaleAlone) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  ScopedLcAll lc_all("C.UTF-8");
  LoadDateFormatSettings();
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

}  // namespace
