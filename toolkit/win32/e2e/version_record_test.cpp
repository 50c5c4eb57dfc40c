// The version record that Explorer shows in the launcher's properties, read
// back from the built executable through the system's own version API.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "toolkit/win32/e2e/built_programs.h"

namespace {

// Loads the executable's whole version block into data_ before each test, and Query then hands out
// pointers into that buffer, so they stay valid only while the fixture lives and data_ is not
// resized. A failed ASSERT in SetUp keeps the test body from running on an empty block.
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
    // The sub-block name is the translation in hex: 0409 is US English and 04E4 is 4 * 256 + 14 *
    // 16 + 4 = 1252, the same pair the translation test reads as numbers.
    auto [value, length] = Query("\\StringFileInfo\\040904E4\\" + key);
    // A missing entry yields a text that names its key, so the failed comparison shows which one
    // is absent.
    if (value == nullptr) return "<missing " + key + ">";
    std::string text(static_cast<const char*>(value), length);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
  }

  std::vector<char> data_;
};

TEST_F(VersionRecord, FixedPartNamesVersion1102OfAWindows32Application) {
  auto [value, length] = Query("\\");
  ASSERT_NE(value, nullptr);
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  const auto& fixed = *static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  // MAKELONG takes the low word first: MAKELONG(2, 0) below has 0 in the high word and 2 in the
  // low, read as 0.2.
  EXPECT_EQ(fixed.dwFileVersionMS, MAKELONG(1, 1));  // 1.1
  EXPECT_EQ(fixed.dwFileVersionLS, MAKELONG(2, 0));  // .0.2
  EXPECT_EQ(fixed.dwProductVersionMS, MAKELONG(1, 1));
  EXPECT_EQ(fixed.dwProductVersionLS, MAKELONG(2, 0));
  EXPECT_EQ(fixed.dwFileFlagsMask, 0u);
  EXPECT_EQ(fixed.dwFileFlags, 0u);
  EXPECT_EQ(fixed.dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(VersionRecord, OneTranslationUsEnglishInCodePage1252) {
  auto [value, length] = Query("\\VarFileInfo\\Translation");
  ASSERT_NE(value, nullptr);
  // One language and code page pair is two WORDs, 4 bytes; a second translation would make it 8.
  ASSERT_EQ(length, 4u);
  const auto* pair = static_cast<const WORD*>(value);
  EXPECT_EQ(pair[0], 0x0409);
  EXPECT_EQ(pair[1], 1252);
}

TEST_F(VersionRecord, TextEntries) {
  EXPECT_EQ(Text("FileVersion"), "1.1.0.2");
  EXPECT_EQ(Text("ProductVersion"), "1.1.0.2");
  EXPECT_EQ(Text("FileDescription"), "Loads different Tolvane program on different dates");
  EXPECT_EQ(Text("ProductName"), "Tolvane loader");
}

}  // namespace
