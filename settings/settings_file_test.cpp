/*
 * Checks the settings object on two stores: one in memory with a fixed clock, where a test can
 * plant texts, see what was stored and make writes fail, and the system's own with a real file in
 * a temporary folder. The first group pins down conversions, fallbacks and the write error. The
 * second covers what needs a disk: when the file appears, where a long value is cut, and a missing
 * folder.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/exceptions.h"
#include "settings/testing/fake_clock.h"
#include "settings/testing/memory_profile_store.h"
#include "settings/testing/temp_dir.h"

namespace {

class SettingsFileTest : public ::testing::Test {
 protected:
  TIniFile Open(const std::string& path = "/srv/loader.ini") { return TIniFile(path, context_); }

  MemoryProfileStore store_;
  DateFormatSettings format_;
  FakeClock clock_{{2001, 6, 15}};
  // Holds references to the three members above, and each TIniFile copies them, so no settings
  // object may outlive the fixture.
  SettingsContext context_{store_, format_, clock_};
};

TEST_F(SettingsFileTest, ReadsGiveTheDefaultWhenNothingIsStored) {
  TIniFile ini = Open();
  EXPECT_EQ(ini.ReadString("First", "First", "Yes"), "Yes");
  EXPECT_EQ(ini.ReadInteger("Programs", "Total", 5), 5);
  EXPECT_EQ(ini.ReadDate("Next", "Date", 123.0), 123.0);
  EXPECT_TRUE(store_.writes().empty());
}

TEST_F(SettingsFileTest, EmptyValueIsPresentForTextButDefaultsForNumbersAndDates) {
  TIniFile ini = Open();
  ini.WriteString("First", "First", "");
  EXPECT_EQ(ini.ReadString("First", "First", "Yes"), "");
  EXPECT_EQ(ini.ReadInteger("First", "First", 0), 0);
  // With 0 as the fallback, an empty text read as zero would pass too; 9 shows that the fallback
  // is used.
  EXPECT_EQ(ini.ReadInteger("First", "First", 9), 9);
  EXPECT_EQ(ini.ReadDate("First", "First", 7.0), 7.0);
}

TEST_F(SettingsFileTest, WholeNumbersAreStoredAsDecimalText) {
  TIniFile ini = Open();
  ini.WriteInteger("Next", "Program", -1);
  ini.WriteInteger("Programs", "Total", 0);
  EXPECT_EQ(store_.Get("/srv/loader.ini", "Next", "Program"), "-1");
  EXPECT_EQ(store_.Get("/srv/loader.ini", "Programs", "Total"), "0");
  // A dollar sign marks hexadecimal: $1A is 16 + 10 = 26. The space after the 7 makes that text no
  // number, so the read gives 5.
  store_.Set("/srv/loader.ini", "Programs", "Total", "$1A");
  EXPECT_EQ(ini.ReadInteger("Programs", "Total", 5), 26);
  store_.Set("/srv/loader.ini", "Programs", "Total", "7 ");
  EXPECT_EQ(ini.ReadInteger("Programs", "Total", 5), 5);
}

TEST_F(SettingsFileTest, DatesRoundTripAsShortDateText) {
  TIniFile ini = Open();
  DayNumber day = *DayNumberOf(2001, 12, 22);
  ini.WriteDate("Next", "Date", day);
  EXPECT_EQ(store_.Get("/srv/loader.ini", "Next", "Date"), "12/22/01");
  // The stored text has only two year digits; the fake clock's 2001 lets the read turn 01 back
  // into 2001.
  EXPECT_EQ(ini.ReadDate("Next", "Date", 0), day);
}

TEST_F(SettingsFileTest, TextsThatAreNoValidDateGiveTheDefault) {
  TIniFile ini = Open();
  // In turn: no date at all, a day February lacks, a thirteenth month, and a character left over
  // after a full date.
  for (const char* text : {"tomorrow", "2/30/01", "13/1/2001", "12/22/2001x"}) {
    store_.Set("/srv/loader.ini", "Next", "Date", text);
    EXPECT_EQ(ini.ReadDate("Next", "Date", 42.0), 42.0) << text;
  }
}

TEST_F(SettingsFileTest, RefusedWriteRaisesTheWriteErrorNamingTheFile) {
  TIniFile ini = Open("/srv/data/loader.ini");
  store_.FailFromWrite(1);
  // The plus turns each lambda into a plain function pointer, giving the list one element type.
  for (auto write : {+[](TIniFile& f) { f.WriteString("a", "b", "c"); },
                     +[](TIniFile& f) { f.WriteInteger("a", "b", 1); },
                     +[](TIniFile& f) { f.WriteDate("a", "b", 1.0); }}) {
    try {
      write(ini);
      ADD_FAILURE() << "no write error";
    } catch (const EIniFileException& error) {
      EXPECT_STREQ(error.what(), "Unable to write to /srv/data/loader.ini");
      EXPECT_STREQ(error.ClassName(), "EIniFileException");
    }
  }
  EXPECT_TRUE(store_.writes().empty());
}

// The settings object on the platform's own store and a real file.
class SystemSettingsFileTest : public ::testing::Test {
 protected:
  TIniFile Open(const std::string& path) {
    return TIniFile(path, SettingsContext{SystemProfileStore(), format_, SystemClock()});
  }
  TempDir dir_;
  DateFormatSettings format_;
};

TEST_F(SystemSettingsFileTest, ReadsCreateNothingAndWritesAreInTheFileAtOnce) {
  std::string path = dir_.File("loader.ini");
  TIniFile ini = Open(path);
  EXPECT_EQ(ini.ReadString("First", "First", "Yes"), "Yes");
  EXPECT_FALSE(std::filesystem::exists(path));

  ini.WriteString("Next", "Date", "12/22/01");
  ini.WriteInteger("Next", "Program", 3);
  // New objects read the values back with no UpdateFile in between.
  EXPECT_EQ(Open(path).ReadString("Next", "Date", ""), "12/22/01");
  EXPECT_EQ(Open(path).ReadInteger("Next", "Program", 0), 3);
}

TEST_F(SystemSettingsFileTest, LongValuesAreReadAsTheirFirst2047Characters) {
  std::string path = dir_.File("loader.ini");
  std::string long_value(3000, 'v');
  // Index 2046 is the 2047th character, the last one kept: a cut one short would lose the w, a cut
  // one long would add a v.
  long_value[2046] = 'w';
  Open(path).WriteString("Programs", "0", long_value);
  EXPECT_EQ(Open(path).ReadString("Programs", "0", ""), long_value.substr(0, 2047));
}

TEST_F(SystemSettingsFileTest, MissingFolderRaisesTheWriteError) {
  std::string path = dir_.File("no-such-folder") + "/loader.ini";
  TIniFile ini = Open(path);
  EXPECT_THROW(ini.WriteString("First", "First", "No"), EIniFileException);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("no-such-folder")));
  ini.UpdateFile();  // closing never fails
}

}  // namespace
