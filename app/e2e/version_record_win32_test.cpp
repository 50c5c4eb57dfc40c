// The version record that Explorer shows in the launcher's properties, read
// back from the built executable through the system's own version API. The
// build names the version it must carry (TOLVANE_EXPECTED_VERSION*, from
// project(VERSION)).

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/e2e/built_programs.h"

namespace {

class VersionRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string path = LoaderExecutablePath();
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    ASSERT_NE(size, 0u) << path << " carries no version record";
    data_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, data_.data()));
  }

  // The bytes of one entry of the record, or nothing when it is missing.
  std::pair<const void*, UINT> Query(const std::string& sub_block) {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data_.data(), sub_block.c_str(), &value, &length)) return {nullptr, 0};
    return {value, length};
  }

  std::string Text(const std::string& key) {
    auto [value, length] = Query("\\StringFileInfo\\040904E4\\" + key);
    if (value == nullptr) return "<missing " + key + ">";
    std::string text(static_cast<const char*>(value), length);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
  }

  std::vector<char> data_;
};

TEST_F(VersionRecord, FixedPartNamesTheVersionOfAWindows32Application) {
  auto [value, length] = Query("\\");
  ASSERT_NE(value, nullptr);
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  const auto& fixed = *static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  // The high word holds the first number of each pair.
  const DWORD major_minor =
      MAKELONG(TOLVANE_EXPECTED_VERSION_MINOR, TOLVANE_EXPECTED_VERSION_MAJOR);
  const DWORD release_build =
      MAKELONG(TOLVANE_EXPECTED_VERSION_BUILD, TOLVANE_EXPECTED_VERSION_RELEASE);
  EXPECT_EQ(fixed.dwFileVersionMS, major_minor);
  EXPECT_EQ(fixed.dwFileVersionLS, release_build);
  EXPECT_EQ(fixed.dwProductVersionMS, major_minor);
  EXPECT_EQ(fixed.dwProductVersionLS, release_build);
  EXPECT_EQ(fixed.dwFileFlagsMask, 0u);
  EXPECT_EQ(fixed.dwFileFlags, 0u);
  EXPECT_EQ(fixed.dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(VersionRecord, OneTranslationUsEnglishInCodePage1252) {
  auto [value, length] = Query("\\VarFileInfo\\Translation");
  ASSERT_NE(value, nullptr);
  ASSERT_EQ(length, 4u);
  const auto* pair = static_cast<const WORD*>(value);
  EXPECT_EQ(pair[0], 0x0409);
  EXPECT_EQ(pair[1], 1252);
}

TEST_F(VersionRecord, TextEntries) {
  EXPECT_EQ(Text("FileVersion"), TOLVANE_EXPECTED_VERSION);
  EXPECT_EQ(Text("ProductVersion"), TOLVANE_EXPECTED_VERSION);
  EXPECT_EQ(Text("FileDescription"), "Loads different Tolvane program on different dates");
  EXPECT_EQ(Text("ProductName"), "Tolvane loader");
}

}  // namespace
