/*
 * Checks the conversion of strftime date formats into format codes and a separator. Each row is
 * tested twice: the converted format is compared as text and then handed to WriteShortDate, which
 * shows that its quoting and separator codes really produce the intended date.
 */
#include "settings/strftime_date_format.h"

#include <gtest/gtest.h>

#include "settings/short_date.h"

namespace {

struct ConversionCase {
  const char* d_fmt;
  const char* format;
  char separator;
  const char* written;  // Tuesday 5 March 2024 with English names
};

TEST(StrftimeDateFormatTest, ConvertsTheConversionsIntoFormatCodes) {
  // The first usable character between two conversions becomes the separator and is written as
  // "/"; later ones stay literal. In "%d.%m/%Y" the dot wins, so the real slash must be quoted.
  // Dropped conversions leave their surroundings behind: "%H:%M" vanishes but its colon becomes
  // the separator. In "%d%d" the empty quote stops the two codes from merging into "dddd", the
  // weekday name.
  const ConversionCase cases[] = {
      {"%m/%d/%y", "mm/dd/yy", '/', "03/05/24"},
      {"%D", "mm/dd/yy", '/', "03/05/24"},
      {"%d.%m.%Y", "dd/mm/yyyy", '.', "05.03.2024"},
      {"%Y-%m-%d", "yyyy/mm/dd", '-', "2024-03-05"},
      {"%F", "yyyy/mm/dd", '-', "2024-03-05"},
      {"%e/%m/%Y", "d/mm/yyyy", '/', "5/03/2024"},
      {"%d/%m/%Y", "dd/mm/yyyy", '/', "05/03/2024"},
      {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5",
       "yyyy\xE5\xB9\xB4"
       "mm\xE6\x9C\x88"
       "dd\xE6\x97\xA5",
       '/',
       "2024\xE5\xB9\xB4"
       "03\xE6\x9C\x88"
       "05\xE6\x97\xA5"},
      {"%a %d %b %Y", "ddd dd mmm yyyy", '/', "Tue 05 Mar 2024"},
      {"%A, %e. %B %Y", "dddd/ d. mmmm yyyy", ',', "Tuesday, 5. March 2024"},
      {"%Y. %m. %d.", "yyyy/ mm/ dd/", '.', "2024. 03. 05."},
      {"%d.%m/%Y", "dd/mm\"/\"yyyy", '.', "05.03/2024"},
      {"%d de %B de %Y", "dd \"de\" mmmm \"de\" yyyy", '/', "05 de March de 2024"},
      {"%-d.%-m.%Y", "d/m/yyyy", '.', "5.3.2024"},
      {"%Od-%Om-%EY", "dd/mm/yyyy", '-', "05-03-2024"},
      {"%d%%%m", "dd/mm", '%', "05%03"},
      {"%d%d", "dd\"\"dd", '/', "0505"},
      {"%d %H:%M %m", "dd / mm", ':', "05 : 03"},
      {"(%d)", "(dd)", '/', "(05)"},
      {"%d'%m", "dd/mm", '\'', "05'03"},
      {"%y\"%m", "yy/mm", '"', "24\"03"},
      {"\"%d.%m\"", "'\"'dd/mm'\"'", '.', "\"05.03\""},
      {"%d.%m.%Y%", "dd/mm/yyyy", '.', "05.03.2024"},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.d_fmt);
    const ShortDateSettings converted = ShortDateSettingsFromStrftime(c.d_fmt);
    EXPECT_EQ(converted.short_date_format, c.format);
    EXPECT_EQ(converted.date_separator, c.separator);

    DateFormatSettings settings;
    settings.short_date_format = converted.short_date_format;
    settings.date_separator = converted.date_separator;
    EXPECT_EQ(WriteShortDate(*DayNumberOf(2024, 3, 5), settings), c.written);
  }
}

TEST(StrftimeDateFormatTest, FormatsWithoutADateGiveTheDefaults) {
  // %j, %H and %M have no counterpart among the codes, and a lone "%" is an unfinished conversion,
  // so no date code remains.
  for (const char* d_fmt : {"", "%j", "%H:%M", "%"}) {
    SCOPED_TRACE(d_fmt);
    const ShortDateSettings converted = ShortDateSettingsFromStrftime(d_fmt);
    EXPECT_EQ(converted.short_date_format, "m/d/yy");
    EXPECT_EQ(converted.date_separator, '/');
  }
}

}  // namespace
