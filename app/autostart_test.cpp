/*
 * Checks the on and off requests and the state report against a place kept in memory. Each test
 * sets up what lies at the place and whether it can be reached or changed, calls the function, and
 * compares the answer with the changes the place recorded. The fake acts on its own entry, so
 * several requests in a row see one another's effects.
 */
#include "app/autostart.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kEntry = "/home/me/.config/autostart/tolvane-loader.desktop";
constexpr const char* kThis = "/opt/tolvane/tolvane-loader";

// An entry at the place, as a place reads it.
const FoundEntry kOurs{kThis, true, false, true};
// The flags are, in order, starts_this, switched_off and as_written. This one and the next differ
// from kOurs in ways that call for a rewrite when turned on.
const FoundEntry kOursSwitchedOff{kThis, true, true, false};
const FoundEntry kOursOlder{kThis, true, false, false};  // from an older release, say
const FoundEntry kOthers{"/usr/bin/other", false, false, false};

/// A place in memory that records what it was asked to change.
class FakePlace : public AutostartPlace {
 public:
  std::string EntryPath() const override {
    // Thrown from here alone. Both functions under test ask for the path before they read, so
    // Read() needs no such check.
    if (unreachable) throw AutostartError("neither XDG_CONFIG_HOME nor HOME names a folder");
    return kEntry;
  }
  std::string ThisExecutable() const override { return kThis; }
  std::optional<FoundEntry> Read() const override { return entry; }
  void Write() override {
    // The refusal comes before the change is recorded, so changes lists only what was really done.
    if (refuses)
      throw AutostartError(std::string("cannot write ") + kEntry + ": Permission denied");
    changes.push_back("write");
    // The place now holds an entry exactly as written, which is why turning on a second time finds
    // nothing to do.
    entry = kOurs;
  }
  void Remove() override {
    if (refuses)
      throw AutostartError(std::string("cannot remove ") + kEntry + ": Permission denied");
    changes.push_back("remove");
    entry.reset();
  }

  std::optional<FoundEntry> entry;
  bool unreachable = false;
  bool refuses = false;
  std::vector<std::string> changes;
};

// One request and what must come of it: entry, on and refuses set the scene, and the rest is
// expected. An empty changes means the place must stay untouched.
struct TurnCase {
  const char* name;
  std::optional<FoundEntry> entry;
  bool on;
  bool refuses;
  int exit_code;
  std::vector<std::string> changes;
  // Needs only to occur somewhere in the answer, so a row may give the whole line or just its
  // telling words.
  const char* says;
};

// Another program's entry gives exit code 1 for on but 0 for off, with no change in either case.
// The refused rows also expect no changes, because the fake throws before it records.
const std::vector<TurnCase> kTurnCases = {
    {"on, none yet",
     std::nullopt,
     true,
     false,
     0,
     {"write"},
     "Tolvane Loader starts at login from now on: "
     "/home/me/.config/autostart/tolvane-loader.desktop starts /opt/tolvane/tolvane-loader"},
    {"on, already", kOurs, true, false, 0, {}, "Tolvane Loader already starts at login: "},
    {"on, switched off in it", kOursSwitchedOff, true, false, 0, {"write"}, "from now on"},
    {"on, an older entry of ours", kOursOlder, true, false, 0, {"write"}, "from now on"},
    {"on, another program's entry",
     kOthers,
     true,
     false,
     1,
     {},
     "tolvane-loader: /home/me/.config/autostart/tolvane-loader.desktop starts "
     "\"/usr/bin/other\", not this launcher (/opt/tolvane/tolvane-loader); it is left as it is"},
    {"on, refused",
     std::nullopt,
     true,
     true,
     1,
     {},
     "tolvane-loader: cannot turn the start at login on: cannot write "
     "/home/me/.config/autostart/tolvane-loader.desktop: Permission denied"},
    {"off, ours",
     kOurs,
     false,
     false,
     0,
     {"remove"},
     "Tolvane Loader no longer starts at login: "
     "/home/me/.config/autostart/tolvane-loader.desktop removed"},
    {"off, ours switched off", kOursSwitchedOff, false, false, 0, {"remove"}, "no longer"},
    {"off, none",
     std::nullopt,
     false,
     false,
     0,
     {},
     "Tolvane Loader does not start at login: there is no "
     "/home/me/.config/autostart/tolvane-loader.desktop"},
    {"off, another program's entry",
     kOthers,
     false,
     false,
     0,
     {},
     "starts \"/usr/bin/other\", not this launcher, and is left as it is"},
    {"off, refused",
     kOurs,
     false,
     true,
     1,
     {},
     "tolvane-loader: cannot turn the start at login off: cannot remove"},
};

TEST(TurnAutostart, ChangesOnlyTheLaunchersOwnEntryAndSaysWhatItDid) {
  for (const TurnCase& row : kTurnCases) {
    // A new place for each row, so no entry or recorded change carries over.
    FakePlace place;
    place.entry = row.entry;
    place.refuses = row.refuses;
    AutostartAnswer answer = TurnAutostart(place, row.on);
    EXPECT_EQ(answer.exit_code, row.exit_code) << row.name;
    EXPECT_EQ(place.changes, row.changes) << row.name;
    EXPECT_THAT(answer.text, HasSubstr(row.says)) << row.name;
    // The answer is printed as a single line, so a line break within it would break that promise.
    EXPECT_EQ(answer.text.find('\n'), std::string::npos) << row.name << ": one line";
  }
}

// The four calls meet an empty place, an entry as written, the same entry, and an empty place
// again. Only the first and third change anything, yet all four succeed.
TEST(TurnAutostart, OnTwiceWritesOnceAndOffAfterOnRemovesIt) {
  FakePlace place;
  EXPECT_EQ(TurnAutostart(place, true).exit_code, 0);
  EXPECT_EQ(TurnAutostart(place, true).exit_code, 0);
  EXPECT_EQ(TurnAutostart(place, false).exit_code, 0);
  EXPECT_EQ(TurnAutostart(place, false).exit_code, 0);
  EXPECT_EQ(place.changes, (std::vector<std::string>{"write", "remove"}));
}

TEST(TurnAutostart, WithoutAPlaceFailsWithTheReason) {
  FakePlace place;
  place.unreachable = true;
  // Both directions must fail alike: without a path, even off cannot tell that there is nothing to
  // remove.
  for (bool on : {true, false}) {
    AutostartAnswer answer = TurnAutostart(place, on);
    EXPECT_EQ(answer.exit_code, 1);
    EXPECT_THAT(answer.text, StartsWith("tolvane-loader: cannot turn the start at login "));
    EXPECT_THAT(answer.text, HasSubstr("neither XDG_CONFIG_HOME nor HOME names a folder"));
  }
  EXPECT_TRUE(place.changes.empty());
}

// An entry at the place and the state it must be reported as; program doubles as the label when a
// check fails.
struct StateCase {
  std::optional<FoundEntry> entry;
  LoginStart start;
  const char* program;
};

// kOursOlder counts as on: a text that differs from what would be written now matters for turning
// on, not for the state. With no entry the program stays empty.
TEST(ReadAutostartState, TellsOnOnlyForAnEntryThatStartsThisExecutable) {
  const std::vector<StateCase> cases = {
      {std::nullopt, LoginStart::kOff, ""},
      {kOurs, LoginStart::kOn, kThis},
      {kOursOlder, LoginStart::kOn, kThis},
      {kOursSwitchedOff, LoginStart::kSwitchedOff, kThis},
      {kOthers, LoginStart::kOther, "/usr/bin/other"},
  };
  for (const StateCase& row : cases) {
    FakePlace place;
    place.entry = row.entry;
    AutostartState state = ReadAutostartState(place);
    EXPECT_EQ(state.start, row.start) << row.program;
    EXPECT_EQ(state.entry_path, kEntry);
    EXPECT_EQ(state.program, row.program);
  }
  FakePlace unreachable;
  unreachable.unreachable = true;
  AutostartState state = ReadAutostartState(unreachable);
  EXPECT_EQ(state.start, LoginStart::kUnknown);
  EXPECT_EQ(state.problem, "neither XDG_CONFIG_HOME nor HOME names a folder");
  // No path is reported when the place cannot be reached, in contrast to the rows above, where
  // even a missing entry has one.
  EXPECT_EQ(state.entry_path, "");
}

}  // namespace
