// The manifest the built executable carries, read back from its resources:
// Windows lays the windows out at each monitor's DPI only for a program
// that declares it, and treats a program as made for the versions it names.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/e2e/built_programs.h"

namespace {

using ::testing::HasSubstr;

std::string Manifest() {
  HMODULE image = LoadLibraryExA(LoaderExecutablePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (image == nullptr) return "<no image>";
  std::string text = "<no manifest>";
  if (HRSRC found = FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
    HGLOBAL loaded = LoadResource(image, found);
    text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(image, found));
  }
  FreeLibrary(image);
  return text;
}

TEST(Manifest, DeclaresPerMonitorDpiAwarenessWithTheOlderFormBeside) {
  const std::string manifest = Manifest();
  EXPECT_THAT(manifest, HasSubstr("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                                  "WindowsSettings\">PerMonitorV2, PerMonitor</dpiAwareness>"));
  EXPECT_THAT(manifest, HasSubstr("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/"
                                  "WindowsSettings\">true/pm</dpiAware>"));
}

struct SupportedVersion {
  const char* name;
  const char* id;
};

TEST(Manifest, NamesEveryVersionFromVistaOn) {
  const std::vector<SupportedVersion> versions = {
      {"Vista", "{e2011457-1546-43c5-a5fe-008deee3d3f0}"},
      {"7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"},
      {"8", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"},
      {"8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"},
      {"10 and 11", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"},
  };
  const std::string manifest = Manifest();
  for (const SupportedVersion& version : versions) {
    EXPECT_THAT(manifest, HasSubstr(std::string("<supportedOS Id=\"") + version.id + "\"/>"))
        << "Windows " << version.name;
  }
}

}  // namespace
