// Which writes the system store says a file would refuse, asked without
// writing, against the files a second user meets: the answer follows the
// permissions and the settings engine's trust rules, and the folder is left
// as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/profile_store.h"
#include "settings/testing/temp_dir.h"
#include "settings/testing/unprivileged_posix.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kThirdUser = 12345;

struct RefusalCase {
  const char* name;  // under the test's folder
  WriteRefusal expected;
};

// "shared" may be written by everyone, "closed" by root alone; the child
// that asks is nobody.
const std::vector<RefusalCase> kRefusals = {
    {"shared/own.ini", WriteRefusal::kNone},  // the folder owner's file, writable
    {"shared/missing.ini", WriteRefusal::kNone},
    {"shared/read-only.ini", WriteRefusal::kEveryWrite},
    {"shared/third.ini", WriteRefusal::kEveryWrite},  // a third user's: not trusted
    {"shared/link.ini", WriteRefusal::kEveryWrite},   // a third user's link to own.ini
    {"shared/folder.ini", WriteRefusal::kEveryWrite},
    {"closed/file.ini", WriteRefusal::kEveryChange},  // writable, but no new file beside it
    {"closed/missing.ini", WriteRefusal::kEveryWrite},
};

TEST(ProfileStoreRefusal, FollowsPermissionsAndTrustAndWritesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a second and a third user's files";
  TempDir dir;
  const std::string shared = dir.File("shared"), closed = dir.File("closed");
  fs::create_directory(shared);
  fs::create_directory(closed);
  ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(closed.c_str(), 0755), 0);
  auto file = [&](const std::string& name, mode_t mode) {
    TempDir::WriteFile(dir.File(name), "[Next]\nDate=1/2/30\n");
    return chmod(dir.File(name).c_str(), mode) == 0;
  };
  ASSERT_TRUE(file("shared/own.ini", 0666));
  ASSERT_TRUE(file("shared/read-only.ini", 0444));
  ASSERT_TRUE(file("shared/third.ini", 0666));
  ASSERT_EQ(chown(dir.File("shared/third.ini").c_str(), kThirdUser, kThirdUser), 0);
  ASSERT_EQ(symlink("own.ini", dir.File("shared/link.ini").c_str()), 0);
  ASSERT_EQ(lchown(dir.File("shared/link.ini").c_str(), kThirdUser, kThirdUser), 0);
  fs::create_directory(dir.File("shared/folder.ini"));
  ASSERT_TRUE(file("closed/file.ini", 0666));
  auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      names.push_back(entry.path().string() + " " +
                      std::to_string(fs::symlink_status(entry).type() == fs::file_type::regular
                                         ? fs::file_size(entry)
                                         : 0));
    }
    return names;
  };
  const std::vector<std::string> before = listing();

  RUN_UNPRIVILEGED(dir, [&] {
    bool all = true;
    for (const RefusalCase& row : kRefusals) {
      WriteRefusal got = SystemProfileReader().WriteRefusalOf(dir.File(row.name));
      if (got != row.expected) {
        std::fprintf(stderr, "%s: %d, expected %d\n", row.name, static_cast<int>(got),
                     static_cast<int>(row.expected));
        all = false;
      }
    }
    return all;
  });
  std::vector<std::string> after = listing();
  std::erase_if(after,
                [](const std::string& name) { return name.find(".probe-") != std::string::npos; });
  EXPECT_EQ(after, before);
}

}  // namespace
