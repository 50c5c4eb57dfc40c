// Crash safety of the Linux INI engine: a writer of a file of several MB is
// killed (SIGKILL) at random moments, spread over the whole write, many
// times. TOLVANE_KILLS sets the number of kills of each test (150 by
// default; `make long-kills` runs 1000).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "settings/ini_file_posix.h"
#include "settings/profile_store.h"
#include "settings/replacement_file_posix.h"
#include "settings/testing/disk_observer_posix.h"
#include "settings/testing/folder_contents.h"
#include "settings/testing/temp_dir.h"
#include "settings/testing/unprivileged_posix.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int Kills() {
  const char* kills = std::getenv("TOLVANE_KILLS");
  return kills ? std::max(1, std::atoi(kills)) : 150;
}

constexpr std::size_t kBigValue = 3 << 20;

// The file of about 3.3 MB alternates between two texts that differ in a
// value of 3 MB, between other sections, so that any mix of the two shows.
std::string MakeSettingsText(char fill) {
  std::string text = "; settings\n[First]\nFirst=No\n[Programs]\nTotal=1\n0=/usr/bin/true\n";
  text += "[Big]\nvalue=" + std::string(kBigValue, fill) + "\n";
  for (int i = 0; i < 20000; ++i) text += "k" + std::to_string(i) + "=v\n";
  return text + "[today]\nprogram=/usr/bin/true\n";
}

const std::string& SettingsText(char fill) {
  static const std::string a = MakeSettingsText('a'), b = MakeSettingsText('b');
  return fill == 'a' ? a : b;
}

class KilledWriter : public ::testing::Test {
 protected:
  KilledWriter() {
    TempDir::WriteFile(file_, SettingsText('a'));
    for (int i = 0; i < 3; ++i) TimeAWholeWrite();
  }

  // The letter the big value is made of now.
  char Fill() const {
    const std::string text = ReadBytes(file_);
    const std::size_t value = text.find("[Big]\nvalue=");
    return value == std::string::npos ? '?' : text[value + 12];
  }
  static char Other(char fill) { return fill == 'a' ? 'b' : 'a'; }

  // Starts a process that makes the big value of the other letter.
  pid_t StartWriter() {
    const std::string value(kBigValue, Other(Fill()));
    pid_t child = ::fork();
    if (child == 0) ::_exit(files_->Write(file_, "Big", "value", value) ? 0 : 1);
    return child;
  }

  // Times one whole write, from the start of the writer's process to its
  // end. The last few such times, taken again every few kills as the
  // machine's load changes, set the span that kill moments are spread over.
  void TimeAWholeWrite() {
    pid_t writer = StartWriter();
    Clock::time_point start = Clock::now();
    int status = 0;
    ::waitpid(writer, &status, 0);
    recent_writes_.push_back(Clock::now() - start);
    if (recent_writes_.size() > 5) recent_writes_.erase(recent_writes_.begin());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  Clock::duration WholeWrite() const {
    std::vector<Clock::duration> times = recent_writes_;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }

  // Kills a writer at a random moment within 1.2 times a whole write; true
  // when the writer was still running then.
  bool KillAWriter() {
    if (++kills_ % 10 == 0) TimeAWholeWrite();
    std::uniform_int_distribution<Clock::rep> moment(0, WholeWrite().count() * 6 / 5);
    pid_t writer = StartWriter();
    std::this_thread::sleep_for(Clock::duration(moment(random_)));
    int status = 0;
    bool running = ::waitpid(writer, &status, WNOHANG) == 0;
    ::kill(writer, SIGKILL);
    ::waitpid(writer, &status, 0);
    return running;
  }

  std::vector<std::string> Debris() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      if (entry.path().filename() != "loader.ini") names.push_back(entry.path().filename());
    }
    return names;
  }

  TempDir folder_;
  const std::string file_ = folder_.File("loader.ini");
  // The writers' store; one that makes no file without a name where set.
  ScriptedDisk without_unnamed_{WithoutUnnamedFiles()};
  std::unique_ptr<IniFiles> files_ = std::make_unique<IniFiles>(IniAccess::kSettle);
  std::vector<Clock::duration> recent_writes_;
  int kills_ = 0;
  std::mt19937 random_{std::random_device{}()};
};

TEST_F(KilledWriter, LeavesTheOldOrTheNewWholeFile) {
  const int kills = Kills();
  int old_kept = 0, new_kept = 0, torn = 0, killed_running = 0, left_debris = 0;
  std::size_t debris = 0;
  for (int i = 0; i < kills; ++i) {
    const char fill = Fill();
    killed_running += KillAWriter();
    std::string text = ReadBytes(file_);
    if (text == SettingsText(fill)) {
      ++old_kept;
    } else if (text == SettingsText(Other(fill))) {
      ++new_kept;
    } else {
      ++torn;
      TempDir::WriteFile(file_, SettingsText(fill));
    }
    left_debris += Debris().size() > debris;
    debris = Debris().size();
  }
  std::cout << kills << " kills (a whole write takes "
            << std::chrono::duration_cast<std::chrono::milliseconds>(WholeWrite()).count()
            << " ms): " << old_kept << " left the old file, " << new_kept << " the new one, "
            << torn << " another; " << killed_running << " hit a running writer, " << left_debris
            << " left a temporary file\n";
  RecordProperty("kills", kills);
  RecordProperty("torn", torn);
  EXPECT_EQ(torn, 0) << "every kill leaves the old or the new whole file";
  // The moments were spread over the write: both outcomes were seen.
  EXPECT_GT(old_kept, 0);
  EXPECT_GT(new_kept, 0);
}

// A file of two names, in two folders, written in place behind its journal:
// a kill may leave the other name torn until the next start, which (even
// one that only reads) settles the journal. After it both names read the
// old or the new whole file, and no journal or temporary file is left.
TEST_F(KilledWriter, HardLinkedFileIsWholeUnderBothNamesAfterTheNextStart) {
  TempDir elsewhere;
  const std::string other = elsewhere.File("loader.ini");
  ASSERT_EQ(::link(file_.c_str(), other.c_str()), 0);
  recent_writes_.clear();
  for (int i = 0; i < 3; ++i) TimeAWholeWrite();  // in place now
  const int kills = Kills();
  int torn_until_the_start = 0, torn_after_it = 0, left_debris = 0, old_kept = 0, new_kept = 0;
  for (int i = 0; i < kills; ++i) {
    const char fill = Fill();
    KillAWriter();
    const std::string before = ReadBytes(other);
    torn_until_the_start += before != SettingsText('a') && before != SettingsText('b');
    pid_t start = ::fork();  // the next start, one that only reads
    if (start == 0) {
      ::_exit(SystemProfileStore().Read(file_, "today", "program", "") == "/usr/bin/true" ? 0 : 1);
    }
    EXPECT_EQ(WaitFor(start), 0) << "kill " << i + 1;
    const std::string text = ReadBytes(file_), other_text = ReadBytes(other);
    if (text != other_text || (text != SettingsText('a') && text != SettingsText('b'))) {
      ++torn_after_it;
      TempDir::WriteFile(file_, SettingsText(fill));
    }
    old_kept += text == SettingsText(fill);
    new_kept += text == SettingsText(Other(fill));
    const std::size_t debris = Debris().size();
    left_debris += debris > 0;
    if (debris > 0) {
      ADD_FAILURE() << "after kill " << i + 1 << " the next start left " << Debris().front();
      for (const std::string& name : Debris()) fs::remove(folder_.path() / name);
    }
  }
  std::cout << kills << " kills of an in-place writer (a whole write takes "
            << std::chrono::duration_cast<std::chrono::milliseconds>(WholeWrite()).count()
            << " ms): the other name read torn until the next start after " << torn_until_the_start
            << "; after it " << torn_after_it << " torn, " << old_kept << " the old file, "
            << new_kept << " the new one, " << left_debris << " left a journal or temporary file\n";
  RecordProperty("torn_after_next_start", torn_after_it);
  EXPECT_EQ(torn_after_it, 0);
  EXPECT_EQ(left_debris, 0);
  EXPECT_GT(old_kept, 0);
  EXPECT_GT(new_kept, 0);
}

// Where the file system offers files without a name, a killed writer leaves
// nothing in the folder at all; named replacement files (the fallback) can
// be left behind by a kill, and the next write sweeps them away.
class KilledWriterOfNamedFiles : public KilledWriter, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) files_ = std::make_unique<IniFiles>(IniAccess::kSettle, &without_unnamed_);
  }
};

TEST_P(KilledWriterOfNamedFiles, TheNextWriteLeavesNoTemporaryFile) {
  const bool named_only = GetParam();
  const int kills = Kills();
  int debris_after_kill = 0, last = -1;
  for (int i = 0; i < kills; ++i) {
    KillAWriter();
    debris_after_kill += !Debris().empty();
    ASSERT_TRUE(files_->Write(file_, "Mark", "kill", std::to_string(i)));
    last = i;
    std::vector<std::string> left = Debris();
    ASSERT_TRUE(left.empty()) << "after kill " << i + 1 << " the next write left " << left.front()
                              << " (and " << left.size() - 1 << " more)";
  }
  std::cout << (named_only ? "named" : "unnamed where possible") << ": a temporary file lay in "
            << "the folder after " << debris_after_kill << " of " << kills
            << " kills, after none of the next writes\n";
  if (named_only) {
    EXPECT_GT(debris_after_kill, 0) << "some kills hit a writer while it wrote its temporary file";
  }
  EXPECT_EQ(files_->Read(file_, "Mark", "kill"), std::to_string(last));
  EXPECT_EQ(files_->Read(file_, "today", "program"), "/usr/bin/true");
}

INSTANTIATE_TEST_SUITE_P(ReplacementFiles, KilledWriterOfNamedFiles, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "NamedOnly" : "UnnamedWherePossible";
                         });

}  // namespace
