/*
 * Checks that a journal survives the way to bytes and back, and that it is replayed only over a
 * file its own write could have left. JournalOf lays a journal out as its file holds it, and
 * ParseJournal must accept those bytes before JudgeJournal can weigh them against a file's device,
 * inode and content.
 */
#include "settings/in_place_journal_posix.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr dev_t kDevice = 8;
constexpr ino_t kInode = 4711;

// The sizes in the head come from the very strings appended, so the result is whole until a test
// alters it: 128 + 8 + 9 = 145 bytes for the first test's texts.
std::string JournalOf(const std::string& old_bytes, const std::string& new_bytes) {
  return JournalHead(kDevice, kInode, old_bytes.size(), new_bytes.size()) + old_bytes + new_bytes;
}

TEST(InPlaceJournal, ReadsBackWhatWasWritten) {
  std::optional<Journal> journal = ParseJournal(JournalOf("[A]\nx=1\n", "[A]\nx=22\n"));
  ASSERT_TRUE(journal);
  EXPECT_EQ(journal->device, kDevice);
  EXPECT_EQ(journal->inode, kInode);
  EXPECT_EQ(journal->old_bytes, "[A]\nx=1\n");
  EXPECT_EQ(journal->new_bytes, "[A]\nx=22\n");
  EXPECT_EQ(JournalHead(kDevice, kInode, 1, 2).size(), kJournalHeadSize);
}

TEST(InPlaceJournal, NoWholeJournalIsNone) {
  const std::string whole = JournalOf("[A]\nx=1\n", "[A]\nx=22\n");
  // The whole journal has 145 bytes; 144 and 146 are both refused, so the length must match the
  // head's sizes exactly.
  const std::string cases[] = {
      "",
      "[A]\nx=22\n",                          // a bare text, as without a head
      whole.substr(0, whole.size() - 1),      // cut
      whole + "\n",                           // longer than it says
      "x" + whole.substr(1),                  // not our mark
      whole.substr(0, kJournalHeadSize - 1),  // a head only, cut
  };
  for (const std::string& bytes : cases) EXPECT_FALSE(ParseJournal(bytes)) << bytes;
}

// The file as a killed writer or a power cut leaves it (each byte the old
// or the new one at its place) takes the journal; any other file was
// changed after the journal was made.
TEST(InPlaceJournal, ReplayedOnlyOverWhatItsWriteLeft) {
  const std::string old_bytes = "[A]\nx=1\n[B]\ny=2\n", longer = "[A]\nx=100\n[B]\ny=2\n",
                    shorter = "[A]\n[B]\ny=2\n";
  struct Case {
    const char* name;
    std::string new_bytes, file;
    ino_t inode;
    JournalVerdict verdict;
  };
  // The size is judged as well as the bytes. Growing from 16 to 18, files of 16, 17 or 18 bytes
  // can be replayed, while 5 and 19 are discarded; shrinking to 12, sizes 16 and 12 pass and 15
  // does not. "Torn halfway" is 9 new bytes, then the old bytes from index 9 on. In "a byte of
  // neither", index 14 holds '3' where the old text has '2' and the new one 'y'.
  const Case cases[] = {
      {"untouched", longer, old_bytes, kInode, JournalVerdict::kReplay},
      {"written whole", longer, longer, kInode, JournalVerdict::kReplay},
      {"torn halfway", longer, longer.substr(0, 9) + old_bytes.substr(9), kInode,
       JournalVerdict::kReplay},
      {"grown halfway", longer, longer.substr(0, longer.size() - 1), kInode,
       JournalVerdict::kReplay},
      {"blocks of either, as a power cut leaves them", longer,
       longer.substr(0, 4) + old_bytes.substr(4, 6) + longer.substr(10), kInode,
       JournalVerdict::kReplay},
      {"shrinking, not yet cut", shorter, shorter + old_bytes.substr(shorter.size()), kInode,
       JournalVerdict::kReplay},
      {"shrinking, cut", shorter, shorter, kInode, JournalVerdict::kReplay},
      {"a byte of neither", longer, "[A]\nx=1\n[B]\ny=3\n", kInode, JournalVerdict::kDiscard},
      {"the last byte of neither, written whole", longer, longer.substr(0, longer.size() - 1) + "!",
       kInode, JournalVerdict::kDiscard},
      {"the last byte of neither, not yet cut", shorter,
       shorter + old_bytes.substr(shorter.size(), old_bytes.size() - shorter.size() - 1) + "!",
       kInode, JournalVerdict::kDiscard},
      {"grown beyond the new size", longer, longer + "\n", kInode, JournalVerdict::kDiscard},
      {"shorter than the old size while growing", longer, old_bytes.substr(0, 5), kInode,
       JournalVerdict::kDiscard},
      {"shrinking, cut elsewhere", shorter, old_bytes.substr(0, old_bytes.size() - 1), kInode,
       JournalVerdict::kDiscard},
      {"emptied", longer, "", kInode, JournalVerdict::kDiscard},
      {"another file", longer, old_bytes, kInode + 1, JournalVerdict::kDiscard},
  };
  for (const Case& test : cases) {
    std::optional<Journal> journal = ParseJournal(JournalOf(old_bytes, test.new_bytes));
    ASSERT_TRUE(journal) << test.name;
    EXPECT_EQ(JudgeJournal(*journal, kDevice, test.inode, test.file), test.verdict) << test.name;
  }
  // Inode numbers are unique only within one device, so the same number on another device is
  // another file, even with the old bytes that gave kReplay above.
  std::optional<Journal> journal = ParseJournal(JournalOf(old_bytes, longer));
  EXPECT_EQ(JudgeJournal(*journal, kDevice + 1, kInode, old_bytes), JournalVerdict::kDiscard);
}

}  // namespace
