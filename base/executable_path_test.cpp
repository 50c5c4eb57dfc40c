/*
 * Asks for the path of the test program itself and checks that it is absolute, names an existing
 * file and ends in the test program's name.
 */
#include "base/executable_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/ascii_case.h"

namespace {

TEST(ExecutablePathTest, NamesTheRunningProgramsFileByItsFullPath) {
  const std::string path = ExecutablePath();
  ASSERT_TRUE(std::filesystem::path(path).is_absolute()) << path;
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;

  // Whatever follows the last delimiter is the file name; a renamed test program needs its new
  // name below.
  const std::size_t folder_end = path.find_last_of(PathDelimiters());
  ASSERT_NE(folder_end, std::string::npos) << path;
  const std::string name = AsciiLowerCase(path.substr(folder_end + 1));
  EXPECT_TRUE(name == "base_tests" || name == "base_tests.exe") << path;
}

}  // namespace
