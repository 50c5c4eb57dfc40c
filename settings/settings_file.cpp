/*
 * Puts typed values on a store of texts, for one INI path. Numbers and dates are converted here
 * and then pass through ReadString and WriteString, so a refused write becomes an exception in one
 * place. The object keeps no values, so each read asks the store again.
 */
#include "settings/settings_file.h"

#include "base/exceptions.h"
#include "base/whole_number.h"
#include "settings/short_date.h"

TIniFile::TIniFile(std::string path, const SettingsContext& context)
    : path_(std::move(path)), context_(context) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& fallback) const {
  return context_.store.Read(path_, section, key, fallback);
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                              int32_t fallback) const {
  // The empty fallback parses to nothing, so a missing key, an empty value and a malformed number
  // alike give the caller's fallback.
  return ParseWholeNumber(ReadString(section, key, "")).value_or(fallback);
}

DayNumber TIniFile::ReadDate(const std::string& section, const std::string& key,
                             DayNumber fallback) const {
  std::string text = ReadString(section, key, "");
  if (text.empty()) return fallback;
  // Malformed text is no error to the caller: "2/30/01" gives the fallback.
  try {
    return ReadShortDate(text, context_.date_format, context_.clock.Today().year);
  } catch (const EConvertError&) {
    return fallback;
  }
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  if (!context_.store.Write(path_, section, key, value)) {
    throw EIniFileException("Unable to write to " + path_);
  }
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, WholeNumberText(value));
}

void TIniFile::WriteDate(const std::string& section, const std::string& key, DayNumber value) {
  WriteString(section, key, WriteShortDate(value, context_.date_format));
}

void TIniFile::UpdateFile() { context_.store.Flush(path_); }
