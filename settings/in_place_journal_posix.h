#pragma once
// The journal of an in-place write: what a file with several hard links is
// about to hold, kept beside it as ".NAME.journal" until the file holds it.
//
// A journal is bound to its file: it names the file's device and inode and
// holds the file's bytes before the write as well as after it. A writer
// killed (or a power cut) during the write leaves a file every byte of which
// is the old or the new byte at its place; such a file is the journal's,
// and the journal is replayed over it. A file that holds anything else was
// changed after the write (by hand, by another program) and the journal is
// older than that change: it is discarded, never replayed. So is a journal
// of another inode (the file was replaced since) and one that is not whole.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The fixed-size head of a journal, followed by the old bytes and then the
/// new bytes of the file.
inline constexpr std::size_t kJournalHeadSize = 128;

/// The head of a journal for the file (device and inode) whose `old_size`
/// bytes become `new_size` bytes.
std::string JournalHead(dev_t device, ino_t inode, std::uint64_t old_size, std::uint64_t new_size);

/// A journal as read back.
struct Journal {
  dev_t device = 0;
  ino_t inode = 0;
  std::string old_bytes, new_bytes;
};

/// The journal that `bytes` (a journal file's whole content) holds; nothing
/// when they hold no whole journal.
std::optional<Journal> ParseJournal(std::string bytes);

/// What a start does with a journal it finds beside the file.
enum class JournalVerdict {
  kReplay,   // the file is as the journal's write left it: write the new bytes
  kDiscard,  // the file was changed or replaced after the journal was made
};

/// The verdict for the file of `device` and `inode` that holds `file_bytes`.
JournalVerdict JudgeJournal(const Journal& journal, dev_t device, ino_t inode,
                            std::string_view file_bytes);
