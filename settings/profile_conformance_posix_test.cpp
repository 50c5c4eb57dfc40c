// The profile conformance table run against the engine that the Linux build
// ships (SystemProfileStore: ini_text on the file layer of ini_file_posix),
// on real files. A case where our engine departs from kernel32 must give the
// departure's results, its file's bytes included.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/profile_store.h"
#include "settings/testing/profile_conformance_cases.h"
#include "settings/testing/temp_dir.h"
#include "settings/testing/unprivileged_posix.h"

namespace {

// Lays out each table case in a fresh temporary folder, makes its writes in order, then checks the
// reads and the file's bytes through the same store. The Expected functions settle beforehand what
// a case must give: a departure's own list where it has one, kernel32's otherwise. The order
// matters, as the reads and bytes are those left by the writes.
const std::vector<ProfileCase>& Cases() { return ProfileConformanceCases(); }

std::vector<bool> KernelWrites(const ProfileCase& c) {
  std::vector<bool> results;
  for (const ProfileWrite& step : c.writes) results.push_back(step.succeeds);
  return results;
}

// An empty list in a departure means "as kernel32", so a departure in the reads alone leaves the
// writes out.
std::vector<bool> ExpectedWrites(const ProfileCase& c) {
  return c.ours && !c.ours->writes_succeed.empty() ? c.ours->writes_succeed : KernelWrites(c);
}

const std::vector<ProfileRead>& ExpectedReads(const ProfileCase& c) {
  return c.ours && !c.ours->reads.empty() ? c.ours->reads : c.reads;
}

// Gives a reference into the case, so the case must outlive it. It is empty when neither side
// states the bytes, and they then go unchecked.
const std::optional<std::string>& ExpectedFile(const ProfileCase& c) {
  return c.ours && c.ours->file_after ? c.ours->file_after : c.file_after;
}

std::vector<bool> MakeWrites(const ProfileCase& c, const std::string& path) {
  std::vector<bool> results;
  for (const ProfileWrite& step : c.writes) {
    results.push_back(SystemProfileStore().Write(path, step.section, step.key, step.value));
  }
  return results;
}

class ProfileConformance : public testing::TestWithParam<std::size_t> {};

TEST_P(ProfileConformance, OwnEngine) {
  const ProfileCase& c = Cases()[GetParam()];
  if (c.ours) {
    ASSERT_FALSE(c.ours->reason.empty()) << "a departure says why";
    // The results are matched to the writes by index below, so a shorter list would be read past
    // its end.
    ASSERT_TRUE(c.ours->writes_succeed.empty() || c.ours->writes_succeed.size() == c.writes.size());
    ASSERT_TRUE(ExpectedWrites(c) != KernelWrites(c) || ExpectedReads(c) != c.reads ||
                ExpectedFile(c) != c.file_after)
        << "a departure gives other results than kernel32";
  }
  TempDir dir;
  std::string path = LayOutProfileCase(c, dir.path());
  const std::vector<bool> expected = ExpectedWrites(c);

  if (c.place == ProfilePlace::kReadOnlyFolder) {
    // The writer is a user whom permissions bind; the file itself stays
    // writable for it.
    std::string folder = path.substr(0, path.rfind('/'));
    ::chmod(path.c_str(), 0666);
    ::chmod(folder.c_str(), 0555);
    // Only an exit code comes back, so the results are compared inside the callback, as a whole.
    int code = RunUnprivileged(dir, [&] { return MakeWrites(c, path) == expected; });
    ::chmod(folder.c_str(), 0755);
    if (code == kUnprivilegedUnavailable) {
      GTEST_SKIP() << "needs root (to become nobody) or an unprivileged user";
    }
    EXPECT_EQ(code, 0) << "the writes of an unprivileged user did not give their results";
  } else {
    std::vector<bool> written = MakeWrites(c, path);
    for (std::size_t i = 0; i < c.writes.size(); ++i) {
      EXPECT_EQ(written[i], expected[i]) << "[" << c.writes[i].section << "] " << c.writes[i].key;
    }
  }
  // A read without an expected value must give its fallback: with fallback "Yes", only "Yes"
  // passes.
  for (const ProfileRead& check : ExpectedReads(c)) {
    EXPECT_EQ(SystemProfileStore().Read(path, check.section, check.key, check.fallback),
              check.expected.value_or(check.fallback))
        << "[" << check.section << "] " << check.key;
  }
  if (ExpectedFile(c)) {
    EXPECT_EQ(TempDir::ReadFile(path), *ExpectedFile(c)) << "the file's bytes";
  }
}

// The range leaves out its end: three cases give 0, 1 and 2.
INSTANTIATE_TEST_SUITE_P(Table, ProfileConformance, testing::Range<std::size_t>(0, Cases().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           // GoogleTest takes only letters, digits and underscores here, and each
                           // name must be unique.
                           return Cases()[info.param].name;
                         });

}  // namespace
