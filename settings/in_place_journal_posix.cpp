/*
 * Builds, parses and judges the journal of an in-place write: a text head of fixed size with the
 * file's identity and two sizes, then the old bytes, then the new ones. ParseJournal takes apart
 * what JournalHead began, and JudgeJournal compares the result with the file's present state to
 * choose between replay and discard. No file is opened or written here.
 */
#include "settings/in_place_journal_posix.h"

#include <cinttypes>
#include <cstdio>

namespace {

constexpr std::string_view kMark = "tolvane-journal 1 ";

}  // namespace

std::string JournalHead(dev_t device, ino_t inode, std::uint64_t old_size, std::uint64_t new_size) {
  char fields[kJournalHeadSize];
  int length = std::snprintf(fields, sizeof fields, "%" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64,
                             static_cast<std::uint64_t>(device), static_cast<std::uint64_t>(inode),
                             old_size, new_size);
  std::string head(kMark);
  head.append(fields, static_cast<std::size_t>(length));
  // Padding to a fixed size lets the parser find the old bytes by offset alone.
  head.resize(kJournalHeadSize - 1, ' ');
  head += '\n';
  return head;
}

std::optional<Journal> ParseJournal(std::string bytes) {
  if (bytes.size() < kJournalHeadSize || bytes.compare(0, kMark.size(), kMark) != 0 ||
      bytes[kJournalHeadSize - 1] != '\n') {
    return std::nullopt;
  }
  const std::string head = bytes.substr(kMark.size(), kJournalHeadSize - 1 - kMark.size());
  std::uint64_t device = 0, inode = 0, old_size = 0, new_size = 0;
  // The body must be as long as both sizes together: with sizes 4 and 5, a body of 7 bytes is
  // refused as incomplete.
  if (std::sscanf(head.c_str(), "%" SCNu64 " %" SCNu64 " %" SCNu64 " %" SCNu64, &device, &inode,
                  &old_size, &new_size) != 4 ||
      bytes.size() - kJournalHeadSize != old_size + new_size) {
    return std::nullopt;
  }
  Journal journal;
  journal.device = static_cast<dev_t>(device);
  journal.inode = static_cast<ino_t>(inode);
  // The new bytes must be copied out before the buffer is cut down to the old ones.
  journal.new_bytes = bytes.substr(kJournalHeadSize + old_size);
  bytes.resize(kJournalHeadSize + old_size);
  bytes.erase(0, kJournalHeadSize);
  journal.old_bytes = std::move(bytes);
  return journal;
}

JournalVerdict JudgeJournal(const Journal& journal, dev_t device, ino_t inode,
                            std::string_view file_bytes) {
  if (device != journal.device || inode != journal.inode) return JournalVerdict::kDiscard;
  const std::string_view old_bytes = journal.old_bytes, new_bytes = journal.new_bytes;
  // The write goes from the file's start to the new end, then cuts the file
  // there: a file that grows passes through every size between, one that
  // shrinks keeps its old size until the cut.
  const std::size_t size = file_bytes.size();
  // Growing from 5 to 8 bytes allows sizes 5 to 8; shrinking from 8 to 5 allows just 8 or 5.
  const bool size_fits = new_bytes.size() >= old_bytes.size()
                             ? size >= old_bytes.size() && size <= new_bytes.size()
                             : size == old_bytes.size() || size == new_bytes.size();
  if (!size_fits) return JournalVerdict::kDiscard;
  // Each byte may be old or new in any mixture, so an untouched file and a finished one also pass.
  // With old "abc" and new "axc", "ayc" is discarded.
  for (std::size_t at = 0; at < size; ++at) {
    const bool is_new = at < new_bytes.size() && file_bytes[at] == new_bytes[at];
    const bool is_old = at < old_bytes.size() && file_bytes[at] == old_bytes[at];
    if (!is_new && !is_old) return JournalVerdict::kDiscard;
  }
  return JournalVerdict::kReplay;
}
