#pragma once
// The confirm step of the New User window (its OK button): the first-run
// flag, the slot index, the highest slot index and the program slots go to
// the settings file, then the closing message, then the quit request.

#include <cstdint>
#include <string>

#include "settings/settings_file.h"

/// The closing message, shown with OK and Cancel and no icon.
inline constexpr const char* kClosingMessageText =
    "You must now restart Quillfen Tolvane program loader.  This will start tommorow";
inline constexpr const char* kClosingMessageCaption = "Tolvane loader";

/// What the step reads from the window, at the moment it reads it.
class NewUserEntries {
 public:
  virtual ~NewUserEntries() = default;
  /// The count, by the count field's rules.
  virtual int32_t Count() const = 0;
  /// The whole text of edit box `Edit<k>`, k from 1 to 5.
  virtual std::string EditText(int k) const = 0;
};

/// What the step asks of its surroundings.
class ConfirmHost {
 public:
  virtual ~ConfirmHost() = default;
  /// Shows the closing message and returns when it is dismissed.
  virtual void ShowClosingMessage() = 0;
  virtual void QuitRequest() = 0;
};

/// Runs the step on the settings file at `settings_path`. A write that fails
/// throws EIniFileException and stops the step there: no later write, no
/// message, no quit request.
void RunConfirmStep(const std::string& settings_path, const SettingsContext& context,
                    const NewUserEntries& entries, ConfirmHost& host);
