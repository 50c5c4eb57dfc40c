#pragma once
// The launcher's desktop entry (resources/tolvane-loader.desktop) made to
// start one executable by its full path, and the parts of an entry that
// tell which program it starts and whether it is switched off. The Exec=
// rules are freedesktop.org's rules for desktop entries: an argument with a
// reserved character is quoted, "%" is written "%%", and the value is then
// escaped as a string.

#include <optional>
#include <string>

/// `program` as the first argument of an Exec= value.
std::string ExecProgram(const std::string& program);

/// The entry `entry_template` with every Exec= line that starts the command
/// tolvane-loader (the entry's and its actions') starting `program`
/// instead, with the arguments the line gives it.
std::string EntryStarting(const std::string& entry_template, const std::string& program);

/// What an entry's own group ([Desktop Entry]) says.
struct EntryFacts {
  std::optional<std::string> program;  // Exec='s first argument, decoded; none without Exec=
  bool switched_off = false;           // Hidden=true or X-GNOME-Autostart-enabled=false
};

/// Reads `entry`. Lines it cannot read are passed over.
EntryFacts ReadEntryFacts(const std::string& entry);
