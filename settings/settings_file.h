#pragma once
// The settings object: an open handle on one INI settings file. It holds only
// the path. Every read sees every earlier write, and every write is in the
// file when it returns; the store may answer reads from its own copy of the
// file while the file is unchanged (the Linux store keeps one parsed copy
// per path for the whole process, so that the several settings objects of a
// start read the file once).

#include <cstdint>
#include <string>

#include "settings/calendar.h"
#include "settings/date_format.h"
#include "settings/profile_store.h"

/// What a settings object needs from its surroundings besides the path.
struct SettingsContext {
  ProfileStore& store;
  const DateFormatSettings& date_format;
  const Clock& clock;  // the current year for reading two-digit years
};

class TIniFile {
 public:
  /// Records the path; touches no file and cannot fail.
  TIniFile(std::string path, const SettingsContext& context);

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const;
  DayNumber ReadDate(const std::string& section, const std::string& key, DayNumber fallback) const;

  /// Each write throws EIniFileException ("Unable to write to <path>") when
  /// the system refuses it; earlier writes stay.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  void WriteDate(const std::string& section, const std::string& key, DayNumber value);

  /// Asks the system to commit cached data; never fails.
  void UpdateFile();

 private:
  std::string path_;
  SettingsContext context_;
};
