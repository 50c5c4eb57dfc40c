#include "settings/dry_run_profile_store.h"

#include <gtest/gtest.h>

#include "settings/testing/memory_profile_store.h"

namespace {

TEST(DryRunProfileStore, ReadsThroughKeepsItsWritesAndNeverWritesThrough) {
  MemoryProfileStore file;
  file.Set("a.ini", "Next", "Program", "1");
  // As the underlying store refuses writes, the successful writes below must have been kept in
  // memory.
  file.FailFromWrite(1);  // a folder that cannot be written
  DryRunProfileStore dry_run(file);

  EXPECT_EQ(dry_run.Read("a.ini", "Next", "Program", "0"), "1");
  EXPECT_EQ(dry_run.Read("a.ini", "Next", "Date", "none"), "none");
  EXPECT_TRUE(dry_run.Write("a.ini", "Next", "Program", "2"));
  EXPECT_TRUE(dry_run.Write("a.ini", "Next", "Date", ""));
  EXPECT_EQ(dry_run.Read("a.ini", "Next", "Program", "0"), "2");
  EXPECT_EQ(dry_run.Read("a.ini", "Next", "Date", "none"), "") << "an empty write is a value";
  EXPECT_EQ(dry_run.Read("b.ini", "Next", "Program", "0"), "0") << "each file apart";
  dry_run.Flush("a.ini");

  EXPECT_TRUE(file.writes().empty());
  // The same key now reads 2 through the dry run and still 1 underneath.
  EXPECT_EQ(file.Get("a.ini", "Next", "Program"), "1");
}

TEST(DryRunProfileStore, FailsTheWritesTheFileWouldRefuse) {
  MemoryProfileStore file;
  file.Set("a.ini", "Next", "Program", "1");
  file.Set("a.ini", "Next", "Date", "");
  DryRunProfileStore dry_run(file);

  file.AnswerRefusal(WriteRefusal::kEveryWrite);
  EXPECT_FALSE(dry_run.Write("a.ini", "Next", "Program", "2"));
  EXPECT_FALSE(dry_run.Write("a.ini", "Next", "Program", "1")) << "even one that changes nothing";

  file.AnswerRefusal(WriteRefusal::kEveryChange);
  EXPECT_FALSE(dry_run.Write("a.ini", "Next", "Program", "2"));
  EXPECT_FALSE(dry_run.Write("a.ini", "Next", "Slot", "")) << "a new key changes the text";
  EXPECT_TRUE(dry_run.Write("a.ini", "Next", "Program", "1"));
  EXPECT_TRUE(dry_run.Write("a.ini", "Next", "Date", "")) << "an empty value already there";
  EXPECT_EQ(dry_run.Read("a.ini", "Next", "Program", "0"), "1");
  EXPECT_TRUE(file.writes().empty());
}

}  // namespace
