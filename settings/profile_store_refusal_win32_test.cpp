// Which writes the system store says a file would refuse, asked without
// writing: on Windows only what the file's attributes tell.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "settings/profile_store.h"
#include "settings/testing/temp_dir.h"

namespace {

TEST(ProfileStoreRefusal, GoesByTheReadOnlyAttributeAndAFolderAndWritesNothing) {
  TempDir dir;
  const std::string plain = dir.File("plain.ini"), read_only = dir.File("read-only.ini");
  TempDir::WriteFile(plain, "[Next]\r\nDate=1/2/30\r\n");
  TempDir::WriteFile(read_only, "[Next]\r\nDate=1/2/30\r\n");
  ASSERT_TRUE(SetFileAttributesA(read_only.c_str(), FILE_ATTRIBUTE_READONLY));
  std::filesystem::create_directory(dir.File("folder.ini"));

  const struct {
    std::string path;
    WriteRefusal expected;
  } cases[] = {
      {plain, WriteRefusal::kNone},
      {dir.File("missing.ini"), WriteRefusal::kNone},  // an access list is not known
      {read_only, WriteRefusal::kEveryChange},
      {dir.File("folder.ini"), WriteRefusal::kEveryWrite},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(SystemProfileReader().WriteRefusalOf(row.path), row.expected) << row.path;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing.ini")));
  EXPECT_EQ(TempDir::ReadFile(read_only), "[Next]\r\nDate=1/2/30\r\n");
  SetFileAttributesA(read_only.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
