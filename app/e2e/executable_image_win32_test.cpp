// The built launcher is one 32-bit Windows GUI program that needs nothing
// beyond Windows' own libraries, so it runs as it is on 32- and 64-bit
// Windows.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/e2e/built_programs.h"

namespace {

// A PE image read whole from its file, with just enough parsing to name its
// headers and the libraries it imports.
class PeImage {
 public:
  explicit PeImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  bool HasNtHeaders() const {
    const auto* dos = At<IMAGE_DOS_HEADER>(0);
    if (dos == nullptr || dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
    const auto* nt = At<IMAGE_NT_HEADERS32>(dos->e_lfanew);
    return nt != nullptr && nt->Signature == IMAGE_NT_SIGNATURE;
  }

  const IMAGE_NT_HEADERS32& Nt() const {
    return *At<IMAGE_NT_HEADERS32>(At<IMAGE_DOS_HEADER>(0)->e_lfanew);
  }

  /// The lower-cased names of the libraries in the import and delay-import tables.
  std::vector<std::string> ImportedLibraries() const {
    std::vector<std::string> names;
    for (DWORD rva = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT); rva != 0;
         rva += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
      const auto* entry = At<IMAGE_IMPORT_DESCRIPTOR>(FileOffset(rva));
      if (entry == nullptr || entry->Name == 0) break;
      names.push_back(StringAt(entry->Name));
    }
    for (DWORD rva = Directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT); rva != 0;
         rva += sizeof(IMAGE_DELAYLOAD_DESCRIPTOR)) {
      const auto* entry = At<IMAGE_DELAYLOAD_DESCRIPTOR>(FileOffset(rva));
      if (entry == nullptr || entry->DllNameRVA == 0) break;
      names.push_back(StringAt(entry->DllNameRVA));
    }
    return names;
  }

 private:
  template <typename T>
  const T* At(size_t offset) const {
    if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) return nullptr;
    return reinterpret_cast<const T*>(bytes_.data() + offset);
  }

  DWORD Directory(int index) const {
    const auto& optional = Nt().OptionalHeader;
    if (static_cast<DWORD>(index) >= optional.NumberOfRvaAndSizes) return 0;
    return optional.DataDirectory[index].VirtualAddress;
  }

  size_t FileOffset(DWORD rva) const {
    const IMAGE_NT_HEADERS32& nt = Nt();
    const auto* sections = IMAGE_FIRST_SECTION(&nt);
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
      const IMAGE_SECTION_HEADER& s = sections[i];
      DWORD extent = std::max(s.Misc.VirtualSize, s.SizeOfRawData);
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + extent) {
        return rva - s.VirtualAddress + s.PointerToRawData;
      }
    }
    return bytes_.size();  // outside every section: At() finds nothing there
  }

  std::string StringAt(DWORD rva) const {
    size_t offset = FileOffset(rva);
    std::string text;
    while (offset < bytes_.size() && bytes_[offset] != '\0') {
      char c = bytes_[offset++];
      text += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return text;
  }

  std::vector<char> bytes_;
};

class LoaderImage : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(image_.HasNtHeaders()) << "not a PE image"; }
  PeImage image_{LoaderExecutablePath()};
};

TEST_F(LoaderImage, IsA32BitIntelWindowsGuiProgram) {
  const IMAGE_NT_HEADERS32& nt = image_.Nt();
  EXPECT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
  EXPECT_TRUE(nt.FileHeader.Characteristics & IMAGE_FILE_EXECUTABLE_IMAGE);
  EXPECT_FALSE(nt.FileHeader.Characteristics & IMAGE_FILE_DLL);
  EXPECT_EQ(nt.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

TEST_F(LoaderImage, ImportsOnlyWindowsOwnLibraries) {
  // Present on every 32-bit Windows and in the 32-bit half of every 64-bit
  // one; a runtime library of the compiler would have to be shipped beside
  // the program.
  const std::set<std::string> windows_own = {
      "kernel32.dll", "user32.dll", "gdi32.dll",   "shell32.dll", "advapi32.dll",
      "comctl32.dll", "msvcrt.dll", "msimg32.dll", "version.dll", "ole32.dll"};
  std::vector<std::string> imported = image_.ImportedLibraries();
  EXPECT_FALSE(imported.empty());
  for (const std::string& name : imported) {
    EXPECT_TRUE(windows_own.count(name)) << "imports " << name;
  }
}

}  // namespace
