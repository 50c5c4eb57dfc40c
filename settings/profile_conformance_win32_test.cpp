// The profile conformance table run against kernel32's profile functions
// (through the Windows SystemProfileStore), on real files: every case must
// give kernel32's results, its departures included, which shows that our
// engine departs there from what kernel32 really does. Where a case gives
// the file's bytes after the writes, the file must hold them.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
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

// Whether the case passes or expects characters beyond ASCII, which the A
// functions take and give in the ANSI code page.
bool HasAnsiText(const ProfileCase& c) {
  auto beyond_ascii = [](const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
  };
  return std::any_of(c.writes.begin(), c.writes.end(),
                     [&](const ProfileWrite& step) { return beyond_ascii(step.value); }) ||
         std::any_of(c.reads.begin(), c.reads.end(), [&](const ProfileRead& check) {
           return beyond_ascii(check.expected.value_or(check.fallback));
         });
}

class ProfileConformance : public testing::TestWithParam<std::size_t> {};

TEST_P(ProfileConformance, Kernel32) {
  const ProfileCase& c = Cases()[GetParam()];
  if (HasAnsiText(c) && GetACP() != 1252) {
    GTEST_SKIP() << "the case's results are those of the ANSI code page 1252, not " << GetACP();
  }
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
  if (c.file_after) {
    EXPECT_EQ(TempDir::ReadFile(path), *c.file_after) << "the file's bytes";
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
