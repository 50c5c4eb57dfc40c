/*
 * Decides what a request to turn the start at login on or off does to the entry, and words the
 * outcome as one line with an exit code. The entry's path and present state are read first; from
 * them one branch either changes the place once or leaves it alone. All access goes through the
 * AutostartPlace passed in, and its AutostartError is turned into an answer or a state here.
 */
#include "app/autostart.h"

namespace {

constexpr const char* kName = "Tolvane Loader";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// "<entry> starts <program>", as the user's messages name another's entry.
std::string WhatItStarts(const std::string& entry_path, const FoundEntry& found) {
  return entry_path +
         (found.program.empty() ? " starts no program" : " starts " + Quoted(found.program));
}

AutostartAnswer Done(std::string text) { return {0, std::move(text)}; }
AutostartAnswer Failed(std::string text) { return {1, "tolvane-loader: " + std::move(text)}; }

AutostartAnswer TurnOn(AutostartPlace& place, const std::string& entry_path,
                       const std::optional<FoundEntry>& found) {
  if (found && !found->starts_this) {
    return Failed(WhatItStarts(entry_path, *found) + ", not this launcher (" +
                  place.ThisExecutable() +
                  "); it is left as it is: remove it to start this launcher at login instead");
  }
  // An entry of this launcher that is switched off, or that differs from what Write() makes, falls
  // through and is written anew.
  if (found && !found->switched_off && found->as_written) {
    return Done(std::string(kName) + " already starts at login: " + entry_path);
  }
  place.Write();
  return Done(std::string(kName) + " starts at login from now on: " + entry_path + " starts " +
              place.ThisExecutable());
}

AutostartAnswer TurnOff(AutostartPlace& place, const std::string& entry_path,
                        const std::optional<FoundEntry>& found) {
  if (!found) {
    return Done(std::string(kName) + " does not start at login: there is no " + entry_path);
  }
  // Exit code 0, where TurnOn gives 1 for the same entry: this launcher does not start at login,
  // which is what the user asked for.
  if (!found->starts_this) {
    return Done(std::string(kName) + " does not start at login: " +
                WhatItStarts(entry_path, *found) + ", not this launcher, and is left as it is");
  }
  place.Remove();
  return Done(std::string(kName) + " no longer starts at login: " + entry_path + " removed");
}

}  // namespace

AutostartState ReadAutostartState(const AutostartPlace& place) {
  AutostartState state;
  try {
    state.entry_path = place.EntryPath();
    std::optional<FoundEntry> found = place.Read();
    if (!found) {
      state.start = LoginStart::kOff;
      return state;
    }
    state.program = found->program;
    // starts_this is tested first, so another program's entry is kOther even when it is switched
    // off.
    state.start = !found->starts_this   ? LoginStart::kOther
                  : found->switched_off ? LoginStart::kSwitchedOff
                                        : LoginStart::kOn;
  } catch (const AutostartError& error) {
    // Read() can throw after entry_path was filled in. The reset clears it, so kUnknown comes with
    // the problem alone.
    state = AutostartState{};
    state.problem = error.what();
  }
  return state;
}

AutostartAnswer TurnAutostart(AutostartPlace& place, bool on) {
  try {
    const std::string entry_path = place.EntryPath();
    const std::optional<FoundEntry> found = place.Read();
    return on ? TurnOn(place, entry_path, found) : TurnOff(place, entry_path, found);
  } catch (const AutostartError& error) {
    return Failed(std::string("cannot turn the start at login ") + (on ? "on" : "off") + ": " +
                  error.what());
  }
}
