/*
 * Runs the confirm step against an in-memory settings store and a host that records its calls, so
 * a test can check the writes, their order and what comes after them. The fixture's context joins
 * store, date format and clock; a test that needs a fresh or failing store builds its own context
 * around that store and reuses the other two. With the default five entries the step makes eight
 * writes, three fixed ones and one per slot.
 */
#include "setup/confirm_step.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/exceptions.h"
#include "settings/testing/fake_clock.h"
#include "settings/testing/memory_profile_store.h"

namespace {

using Write = MemoryProfileStore::WriteRecord;
using ::testing::ElementsAre;

class FixedEntries : public NewUserEntries {
 public:
  int32_t count = 5;
  // The empty third text shows that an empty entry is still written, as slot 2.
  std::string texts[5] = {"a", "b", "", "d", "e"};
  int32_t Count() const override { return count; }
  // k counts from 1 and the array from 0, so k has to stay within 1 to 5.
  std::string EditText(int k) const override { return texts[k - 1]; }
};

class RecordingHost : public ConfirmHost {
 public:
  explicit RecordingHost(MemoryProfileStore& store) : store_(store) {}
  void ShowClosingMessage() override {
    // The write count taken at this moment puts the order of writes and message into one string.
    events.push_back("message after " + std::to_string(store_.writes().size()) + " writes");
  }
  void QuitRequest() override { events.push_back("quit"); }
  std::vector<std::string> events;

 private:
  MemoryProfileStore& store_;
};

class ConfirmStepTest : public ::testing::Test {
 protected:
  MemoryProfileStore store;
  FakeClock clock{{2024, 3, 5}};
  DateFormatSettings format;
  // Built from the three members above, so it stays declared after them: members are initialised
  // in order of declaration.
  SettingsContext context{store, format, clock};
  FixedEntries entries;
  RecordingHost host{store};
  const std::string path = "/run/tolvane-loader.ini";
};

TEST_F(ConfirmStepTest, WritesInOrderThenShowsTheMessageThenQuits) {
  RunConfirmStep(path, context, entries, host);
  EXPECT_THAT(store.writes(),
              ElementsAre(Write{"First", "First", "No"}, Write{"Next", "Program", "0"},
                          Write{"Programs", "Total", "4"}, Write{"Programs", "0", "a"},
                          Write{"Programs", "1", "b"}, Write{"Programs", "2", ""},
                          Write{"Programs", "3", "d"}, Write{"Programs", "4", "e"}));
  EXPECT_THAT(host.events, ElementsAre("message after 8 writes", "quit"));
}

TEST_F(ConfirmStepTest, TheCountAloneDecidesTotalAndSlots) {
  struct Case {
    int32_t count;
    const char* total;
    size_t slots;
  };
  // Total is the count less one in unsigned 32-bit arithmetic. The lowest int32_t becomes
  // 2147483648, less one 2147483647, while the signed loop bound stays negative and no slot is
  // written.
  const Case cases[] = {
      {1, "0", 1},
      {3, "2", 3},
      {5, "4", 5},
      {7, "6", 5},   // not checked: slots stop at 4
      {0, "-1", 0},  // nor below 1: no slot at all
      {-2147483647 - 1, "2147483647", 0},
  };
  for (const Case& c : cases) {
    MemoryProfileStore fresh;
    SettingsContext fresh_context{fresh, format, clock};
    entries.count = c.count;
    RunConfirmStep(path, fresh_context, entries, host);
    EXPECT_EQ(fresh.Get(path, "Programs", "Total"), c.total) << c.count;
    // Flag, slot index and Total make the 3; a count of 3 gives 6 writes, a count of 7 gives 8.
    EXPECT_EQ(fresh.writes().size(), 3 + c.slots) << c.count;
  }
}

TEST_F(ConfirmStepTest, SlotsFromAnEarlierSetupStayAndNothingIsRead) {
  store.Set(path, "Programs", "3", "old 4");
  store.Set(path, "Programs", "4", "old 5");
  store.Set(path, "Next", "Date", "3/6/24");
  // With a count of 3 the step writes slots 0 to 2 and removes nothing, so the old slots 3 and 4
  // survive.
  entries.count = 3;
  RunConfirmStep(path, context, entries, host);
  EXPECT_EQ(store.Get(path, "Programs", "3"), "old 4");
  EXPECT_EQ(store.Get(path, "Programs", "4"), "old 5");
  EXPECT_EQ(store.Get(path, "Next", "Date"), "3/6/24");
  EXPECT_EQ(store.Get(path, "Programs", "Total"), "2");
}

TEST_F(ConfirmStepTest, AFailedWriteStopsTheStepWhereItIs) {
  for (int failing = 1; failing <= 8; ++failing) {
    MemoryProfileStore failing_store;
    failing_store.FailFromWrite(failing);
    SettingsContext failing_context{failing_store, format, clock};
    RecordingHost quiet{failing_store};
    try {
      RunConfirmStep(path, failing_context, entries, quiet);
      ADD_FAILURE() << "write " << failing << " failed silently";
    } catch (const EIniFileException& e) {
      EXPECT_STREQ(e.what(), "Unable to write to /run/tolvane-loader.ini");
    }
    // When write 4 fails, three writes are on record.
    EXPECT_EQ(failing_store.writes().size(), static_cast<size_t>(failing - 1));
    EXPECT_TRUE(quiet.events.empty()) << "no message and no quit request after write " << failing;
  }
}

}  // namespace
