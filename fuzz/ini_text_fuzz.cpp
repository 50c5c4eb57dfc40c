// Fuzz target: the INI text engine (settings/ini_text.h), on any text.
//
// Input: a section, a key and a value (each a string of FuzzedDataProvider:
// "\" followed by another character ends it, "\\" is one backslash), then
// the INI text, every remaining byte.
//
// Properties:
//  - a read gives at most kMaxIniValueLength characters and no line break;
//  - a write is refused exactly when a name holds a line break;
//  - after a write, the key reads as the value wherever the format can hold
//    it, also with the names in the other ASCII case;
//  - every other section and key reads as before;
//  - writing the same value again changes nothing;
//  - an index of one section line per block reads as the default one, also
//    after it followed the write.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/ini_properties.h"
#include "fuzz/property.h"
#include "settings/ini_text.h"

namespace {

using namespace ini_properties;

void CheckRead(std::string_view text, std::string_view section, std::string_view key) {
  std::optional<std::string> value = FindIniValue(text, section, key);
  if (!value) return;
  Require(value->size() <= kMaxIniValueLength, "a read is at most 2047 characters");
  Require(!HoldsLineBreak(*value), "a read value holds no line break");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string section = input.ConsumeRandomLengthString();
  const std::string key = input.ConsumeRandomLengthString();
  const std::string value = input.ConsumeRandomLengthString();
  const std::string text = input.ConsumeRemainingBytesAsString();

  CheckRead(text, section, key);
  std::optional<std::string> written = WithIniValue(text, section, key, value);
  Require(written.has_value() == WriteAccepted(section, key, value),
          "a write is refused exactly when a name holds a line break or the key line would read "
          "as a section line");
  if (!written || !NamesRoundTrip(section, key)) return 0;

  CheckRead(*written, section, key);
  if (std::optional<std::string> expected = ReadBackOf(value)) {
    Require(FindIniValue(*written, section, key) == *expected, "the written value reads back");
    Require(FindIniValue(*written, SwapAsciiCase(section), SwapAsciiCase(key)) == *expected,
            "names match without regard to ASCII case");
  }

  const Probes probes = ProbesOf(text, section, key, 4, 8);
  for (const std::string& other_section : probes.sections) {
    for (const std::string& other_key : probes.keys) {
      if (SameName(other_section, section) && SameName(other_key, key)) continue;
      Require(FindIniValue(text, other_section, other_key) ==
                  FindIniValue(*written, other_section, other_key),
              "every other key reads as before");
    }
  }

  Require(WithIniValue(*written, section, key, value) == written,
          "writing the same value again changes nothing");

  IniIndex small(text, 1);
  std::optional<IniEdit> edit = small.EditFor(text, section, key, value);
  Require(edit.has_value(), "the index makes the write WithIniValue makes");
  std::string changed = text;
  ApplyIniEdit(changed, *edit);
  Require(changed == *written, "the index makes the write WithIniValue makes");
  small.Follow(changed, *edit);
  for (const std::string& other_section : probes.sections) {
    for (const std::string& other_key : probes.keys) {
      Require(small.Find(changed, other_section, other_key) ==
                  FindIniValue(changed, other_section, other_key),
              "an index of small blocks reads as the default one after an edit");
    }
  }
  return 0;
}
