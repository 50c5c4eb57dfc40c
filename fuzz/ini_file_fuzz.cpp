// Fuzz target: the INI file engine on Linux (settings/ini_file_posix.h under
// the profile store), on real files in a folder of its own.
//
// Input, FuzzedDataProvider order: the last byte holds the flags (bit 0: the
// file exists, bit 1: the settings path is a symbolic link to it, bits 2-4:
// its permission bits, bits 5-6: one to three writes); then, for each write,
// a section, a key and a value (strings ended by "\" and another
// character); every remaining byte is the file's text.
//
// Properties, after each write:
//  - it succeeds exactly when the names can be written as one line, and a
//    refused write leaves the file's bytes as they were;
//  - the folder holds the file (and the link) and nothing else: no
//    temporary file is left;
//  - the file keeps its permission bits, and the link stays a link;
//  - the key reads as the value wherever the format can hold it;
//  - every other section and key reads as before;
//  - writing the same value again leaves the file's bytes as they are.
// A file that starts with a UTF-16 byte-order mark may be converted by the
// engine: for it, success and the value read back are only required for
// printable ASCII, which every encoding holds.

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "fuzz/ini_properties.h"
#include "fuzz/property.h"
#include "settings/ini_file_posix.h"
#include "settings/profile_store.h"
#include "settings/testing/folder_contents.h"

namespace {

namespace fs = std::filesystem;
using namespace ini_properties;

constexpr const char* kMissing = "\n<missing>";  // no read value holds a line break
constexpr mode_t kModes[] = {0600, 0640, 0644, 0660, 0666, 0604, 0620, 0700};

// One folder for the whole run, removed at its end.
const fs::path& Folder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "tolvane-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Folder(), ignored);
    });
    return fs::path(pattern);
  }();
  return folder;
}

std::string Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool StartsWithUtf16Mark(std::string_view text) {
  return text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF";
}

bool IsPrintableAscii(std::string_view text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

mode_t CurrentUmask() {
  static const mode_t mask = [] {
    mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
  }();
  return mask;
}

std::string Read(const std::string& path, const std::string& section, const std::string& key) {
  return SystemProfileStore().Read(path, section, key, kMissing);
}

struct Setting {
  std::string section, key, value;
};

class Case {
 public:
  explicit Case(uint8_t flags)
      : exists_(flags & 1), linked_(flags & 2), mode_(kModes[(flags >> 2) & 7]) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(Folder())) fs::remove_all(entry, ignored);
  }

  void Create(const std::string& text) {
    if (exists_) {
      std::ofstream(file_, std::ios::binary) << text;
      ::chmod(file_.c_str(), mode_);
    }
    if (linked_) fs::create_symlink("fuzz.ini", path_);
  }

  void Write(const Setting& s) {
    const std::string before = Bytes(file_);
    const bool converted = StartsWithUtf16Mark(before);
    const bool ascii =
        IsPrintableAscii(s.section) && IsPrintableAscii(s.key) && IsPrintableAscii(s.value);
    const Probes probes = ProbesOf(before, s.section, s.key, 3, 4);
    std::vector<std::string> reads;
    for (const std::string& section : probes.sections) {
      for (const std::string& key : probes.keys) reads.push_back(Read(path_, section, key));
    }

    const bool written = SystemProfileStore().Write(path_, s.section, s.key, s.value);
    if (!converted || ascii) {
      Require(written == WriteAccepted(s.section, s.key, s.value),
              "a write succeeds exactly when its names fit on one line and its key line would "
              "not read as a section line");
    }
    if (!written) Require(Bytes(file_) == before, "a refused write leaves the file");
    if (!exists_ && written) {
      exists_ = true;
      mode_ = 0666 & ~CurrentUmask();  // a new file gets the usual bits
    }

    std::set<std::string> expected;
    if (exists_) expected.insert("fuzz.ini");
    if (linked_) expected.insert("link.ini");
    Require(Entries(Folder()) == expected, "the folder holds the file and nothing else");
    if (exists_) {
      struct stat status {};
      Require(::stat(file_.c_str(), &status) == 0 && (status.st_mode & 07777) == mode_,
              "the file keeps its permission bits");
    }
    if (linked_) Require(fs::is_symlink(path_), "the link stays a link");
    if (!written || !NamesRoundTrip(s.section, s.key)) return;

    if (std::optional<std::string> value = ReadBackOf(s.value); value && (!converted || ascii)) {
      Require(Read(path_, s.section, s.key) == *value, "the written value reads back");
    }
    std::size_t next = 0;
    for (const std::string& section : probes.sections) {
      for (const std::string& key : probes.keys) {
        const std::string& earlier = reads[next++];
        if (SameName(section, s.section) && SameName(key, s.key)) continue;
        Require(Read(path_, section, key) == earlier, "every other key reads as before");
      }
    }
    const std::string after = Bytes(file_);
    Require(SystemProfileStore().Write(path_, s.section, s.key, s.value) && Bytes(file_) == after,
            "writing the same value again changes nothing");
  }

 private:
  bool exists_;
  bool linked_;
  mode_t mode_;
  std::string file_ = (Folder() / "fuzz.ini").string();
  std::string path_ = linked_ ? (Folder() / "link.ini").string() : file_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const uint8_t flags = input.ConsumeIntegral<uint8_t>();
  std::vector<Setting> writes(1 + (flags >> 5) % 3);
  for (Setting& s : writes) {
    s.section = input.ConsumeRandomLengthString();
    s.key = input.ConsumeRandomLengthString();
    s.value = input.ConsumeRandomLengthString();
  }
  Case test(flags);
  test.Create(input.ConsumeRemainingBytesAsString());
  for (const Setting& s : writes) test.Write(s);
  return 0;
}
