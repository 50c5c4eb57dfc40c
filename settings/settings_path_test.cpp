/*
 * Checks that a settings path keeps the executable's folder and takes its file name lower-cased
 * with an ini extension, first on fixed Windows and Linux paths and then on the running test
 * program.
 */
#include "settings/settings_path.h"

#include <gtest/gtest.h>

#include "base/executable_path.h"

namespace {

struct Case {
  const char* executable;
  // Each character in this set can end the folder; passing it per row lets both path styles run on
  // either platform.
  const char* delimiters;
  const char* settings;
};

// In "/opt/.hidden" the leading dot already starts the extension, so nothing is left of the name
// before ".ini".
const Case kCases[] = {
    {"C:\\Tools\\Loader.EXE", "\\:", "C:\\Tools\\loader.ini"},
    {"D:\\My Apps\\Daily.Run.EXE", "\\:", "D:\\My Apps\\daily.run.ini"},
    {"C:\\Tools\\LOADER", "\\:", "C:\\Tools\\loader.ini"},
    {"C:\\Tools\\LOADER.", "\\:", "C:\\Tools\\loader.ini"},
    {"C:LOADER.EXE", "\\:", "C:loader.ini"},  // a drive alone ends the folder
    {"LOADER.EXE", "\\:", "loader.ini"},
    {"C:\\Tools\\\xC4RGER.EXE", "\\:", "C:\\Tools\\\xC4rger.ini"},  // only A..Z lower-cased
    {"C:\\Ver.2\\LOADER", "\\:", "C:\\Ver.2\\loader.ini"},  // a dot in the folder is no extension
    {"/opt/Tolvane/tolvane-loader", "/", "/opt/Tolvane/tolvane-loader.ini"},
    {"/opt/Tolvane/Tolvane-Loader.bin", "/", "/opt/Tolvane/tolvane-loader.ini"},
    {"/opt/back\\slash/x", "/", "/opt/back\\slash/x.ini"},  // only "/" delimits on Linux
    {"/opt/.hidden", "/", "/opt/.ini"},
};

TEST(SettingsPathTest, DerivedFromTheExecutable) {
  for (const Case& row : kCases) {
    EXPECT_EQ(SettingsPathFor(row.executable, row.delimiters), row.settings) << row.executable;
  }
}

TEST(SettingsPathTest, RunningExecutableGetsAnIniBesideIt) {
  std::string executable = ExecutablePath();
  std::string settings = SettingsFilePath();
  ASSERT_FALSE(executable.empty());
  // Without a delimiter, npos + 1 wraps to 0 and the whole path counts as file name.
  size_t folder_end = executable.find_last_of(PathDelimiters()) + 1;
  EXPECT_EQ(settings.substr(0, folder_end), executable.substr(0, folder_end));
  // Holds only while the test program is named settings_tests, extension and ASCII case aside.
  EXPECT_EQ(settings.substr(folder_end), "settings_tests.ini");
}

}  // namespace
