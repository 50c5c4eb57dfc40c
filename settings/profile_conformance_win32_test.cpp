// The profile conformance table run against kernel32's profile functions
// (through the Windows SystemProfileStore), on real files: every case must
// give kernel32's results, its departures included, which shows that our
// engine departs there from what kernel32 really does.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "settings/ini_text.h"
#include "settings/profile_store.h"
#include "settings/testing/profile_conformance_cases.h"
#include "settings/testing/temp_dir.h"

namespace {

const std::vector<ProfileCase>& Cases() { return ProfileConformanceCases(); }

// Sets or clears the read-only attribute of the file's folder.
void MarkFolderReadOnly(const std::string& path, bool read_only) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  ASSERT_NE(SetFileAttributesA(folder.c_str(),
                               read_only ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL),
            0);
}

class ProfileConformance : public testing::TestWithParam<std::size_t> {};

TEST_P(ProfileConformance, Kernel32) {
  const ProfileCase& c = Cases()[GetParam()];
  TempDir dir;
  std::string path = LayOutProfileCase(c, dir.path());
  ProfileStore& store = SystemProfileStore();
  if (c.place == ProfilePlace::kReadOnlyFolder) MarkFolderReadOnly(path, true);
  for (const ProfileWrite& step : c.writes) {
    EXPECT_EQ(store.Write(path, step.section, step.key, step.value), step.succeeds)
        << "[" << step.section << "] " << step.key;
  }
  if (c.place == ProfilePlace::kReadOnlyFolder) MarkFolderReadOnly(path, false);
  for (const ProfileRead& check : c.reads) {
    EXPECT_EQ(store.Read(path, check.section, check.key, check.fallback),
              check.expected.value_or(check.fallback))
        << "[" << check.section << "] " << check.key;
  }
  store.Flush(path);
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileConformance, testing::Range<std::size_t>(0, Cases().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return Cases()[info.param].name;
                         });

// The Windows store's own duties beyond the table.

TEST(Win32ProfileStore, ReadOfAMissingFileGivesTheDefaultAndCreatesNothing) {
  TempDir dir;
  std::string path = std::filesystem::absolute(dir.path() / "loader.ini").string();
  EXPECT_EQ(SystemProfileStore().Read(path, "First", "First", "Yes"), "Yes");
  EXPECT_EQ(SystemProfileStore().Read(path, "Programs", "0", ""), "");
  SystemProfileStore().Flush(path);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Win32ProfileStore, WriteInAMissingFolderFails) {
  TempDir dir;
  std::string path = std::filesystem::absolute(dir.path() / "missing" / "loader.ini").string();
  EXPECT_FALSE(SystemProfileStore().Write(path, "First", "First", "No"));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Win32ProfileStore, WriteIsInTheFileWhenItReturns) {
  TempDir dir;
  std::string path = std::filesystem::absolute(dir.path() / "loader.ini").string();
  ASSERT_TRUE(SystemProfileStore().Write(path, "First", "First", "No"));
  EXPECT_EQ(FindIniValue(TempDir::ReadFile(path), "First", "First"), "No");
  ASSERT_TRUE(SystemProfileStore().Write(path, "Programs", "0", ""));
  EXPECT_EQ(FindIniValue(TempDir::ReadFile(path), "Programs", "0"), "");
}

}  // namespace
