// Fuzz target: the settings-path rule (settings/settings_path.h).
//
// Input: a set of delimiters (a string ended by "\" and another character),
// then the executable's path, every remaining byte.
//
// Properties, for the given delimiters and for this platform's:
//  - the folder part, up to and including the last delimiter, is kept as it
//    is;
//  - the name is the executable's name with only "A" to "Z" lower-cased
//    (as the C locale's tolower does) and everything from its last "." on
//    replaced by ".ini", or ".ini" appended when it has no ".";
//  - where no delimiter is a lower-case letter or ".", deriving the path
//    again from the settings path gives the settings path.

#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/executable_path.h"
#include "fuzz/property.h"
#include "settings/settings_path.h"

namespace {

void Check(std::string_view executable, std::string_view delimiters) {
  const std::string settings = SettingsPathFor(executable, delimiters);
  const std::size_t split = executable.find_last_of(delimiters);
  const std::size_t name_start = split == std::string_view::npos ? 0 : split + 1;
  const std::string_view folder = executable.substr(0, name_start);
  Require(settings.substr(0, folder.size()) == folder, "the folder part is kept");

  std::string lowered(executable.substr(name_start));
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t dot = lowered.rfind('.');
  const std::string expected = lowered.substr(0, dot) + ".ini";
  Require(settings.substr(folder.size()) == expected,
          "the name is lower-cased and its last extension replaced by .ini");

  if (delimiters.find_first_of("abcdefghijklmnopqrstuvwxyz.") == std::string_view::npos) {
    Require(SettingsPathFor(settings, delimiters) == settings, "the settings path is its own");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string delimiters = input.ConsumeRandomLengthString(8);
  const std::string executable = input.ConsumeRemainingBytesAsString();
  Check(executable, delimiters);
  Check(executable, PathDelimiters());
  Check(executable, "\\:");
  return 0;
}
