// scripts/install-deps.sh against stand-ins of the package tools on PATH
// (dpkg-query answering from a table of package states, apt-get and dpkg
// writing down how they were called, sudo running what it is given), so
// that nothing is installed: the test set holds the whole run set, a
// package counts as present only when it is installed and configured, and
// the changes go through sudo only for a user other than root.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/e2e/desktop/test_desktop.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kScript = TOLVANE_SOURCE_DIR "/scripts/install-deps.sh";

std::vector<std::string> Words(const std::string& text) {
  std::istringstream lines(text);
  std::vector<std::string> words;
  for (std::string word; lines >> word;) words.push_back(word);
  return words;
}

class PackageTools : public ::testing::Test {
 protected:
  PackageTools() {
    fs::create_directories(bin);
    // The empty loop leaves the last argument in name. awk compares whole names between tabs, so a
    // name that merely begins alike does not match; a name without a row exits 1.
    Tool("dpkg-query",
         "# -W -f=${Status} NAME: the state the table gives NAME\n"
         "for name; do :; done\n"
         "state=$(awk -F '\\t' -v n=\"$name\" '$1 == n { print $2 }' \"$STAND_IN/states\")\n"
         "if [ -z \"$state\" ]; then\n"
         "  echo \"dpkg-query: no packages found matching $name\" >&2; exit 1\n"
         "fi\n"
         "printf '%s' \"$state\"\n");
    // Succeeds without touching the states table, so a missing package is still missing in the
    // next run.
    Tool("apt-get", "echo \"apt-get $*\" >>\"$STAND_IN/calls\"\n");
    // Without the final exit 0, --add-architecture would return 1 from the failed comparison and
    // look like an error to the script.
    Tool("dpkg",
         "echo \"dpkg $*\" >>\"$STAND_IN/calls\"\n"
         "[ \"$1\" = --print-foreign-architectures ] && cat \"$STAND_IN/foreign\"\n"
         "exit 0\n");
    TempDir::WriteFile(folder.File("foreign"), "i386\n");
    // Leaves no trace in the calls file, so the expected calls are the same whoever runs the
    // tests.
    Tool("sudo", "exec \"$@\"\n");
  }

  void Tool(const std::string& name, const std::string& body) {
    const std::string file = bin + "/" + name;
    TempDir::WriteFile(file, "#!/bin/sh\n" + body);
    chmod(file.c_str(), 0755);
  }

  Finished Script(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {kScript};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunCommand(command, CleanEnvironment({"PATH=" + bin + ":/usr/bin:/bin",
                                                 "STAND_IN=" + folder.path().string()}));
  }
  std::vector<std::string> Set(const std::string& name) {
    Finished printed = Script({"--print", name});
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_EQ(printed.exit_code, 0) << printed.output;
    return Words(printed.output);
  }
  /// Every package of the set `set` installed, but `package` in `state`
  /// ("" for a package dpkg does not know).
  void States(const std::string& package, const std::string& state,
              const std::string& set = "run") {
    std::string table;
    for (const std::string& name : Set(set)) {
      // The package is left out here so that it never has two rows, for which awk would print two
      // states.
      if (name != package) table += name + "\tinstall ok installed\n";
    }
    if (!state.empty()) table += package + "\t" + state + "\n";
    TempDir::WriteFile(folder.File("states"), table);
  }
  std::string Calls() { return TempDir::ReadFile(folder.File("calls")); }

  TempDir folder;
  // Must stay declared after folder, from which it is initialised.
  std::string bin = folder.File("bin");
};

TEST_F(PackageTools, TheTestSetHoldsEveryPackageOfTheRunSet) {
  std::vector<std::string> run = Set("run");
  std::vector<std::string> test = Set("test");
  ASSERT_FALSE(run.empty());
  for (const std::string& package : run) {
    EXPECT_TRUE(std::find(test.begin(), test.end(), package) != test.end()) << package;
  }
  EXPECT_GT(test.size(), run.size());
  // This passes an empty set name to --print, not a missing argument.
  EXPECT_EQ(Set(""), test) << "the test set is the default";
}

TEST_F(PackageTools, AMissingPackageOfTheI386ArchitectureAddsTheArchitectureFirst) {
  States("wine32:i386", "", "test");
  TempDir::WriteFile(folder.File("foreign"), "");
  Finished added = Script({"test"});
  ASSERT_EQ(added.exit_code, 0) << added.output;
  // The whole text is compared, so order counts: apt-get update fetches i386 package lists only
  // once the architecture is added.
  EXPECT_EQ(Calls(),
            "dpkg --print-foreign-architectures\n"
            "dpkg --add-architecture i386\n"
            "apt-get update -q\n"
            "apt-get install -y -q --no-install-recommends wine32:i386\n");

  TempDir::WriteFile(folder.File("calls"), "");
  // i386 is on the second line here, so looking at the first line alone would not find it.
  TempDir::WriteFile(folder.File("foreign"), "armhf\ni386\n");
  ASSERT_EQ(Script({"test"}).exit_code, 0);
  EXPECT_THAT(Calls(), Not(HasSubstr("--add-architecture"))) << "i386 is there already";
}

TEST_F(PackageTools, ChangesGoThroughSudoOnlyWhenNotRunAsRoot) {
  Tool("id", "cat \"$STAND_IN/uid\"\n");  // as `id -u` answers
  // Records, then runs the command, so a call through sudo leaves two lines: "sudo apt-get update
  // -q" and "apt-get update -q".
  Tool("sudo", "echo \"sudo $*\" >>\"$STAND_IN/calls\"\nexec \"$@\"\n");
  const std::string package = Set("run").front();
  States(package, "");
  for (const char* uid : {"1000", "0"}) {
    TempDir::WriteFile(folder.File("uid"), std::string(uid) + "\n");
    TempDir::WriteFile(folder.File("calls"), "");
    Finished run = Script({"run"});
    ASSERT_EQ(run.exit_code, 0) << uid << ": " << run.output;
    if (std::string(uid) == "0") {
      EXPECT_THAT(Calls(), Not(HasSubstr("sudo"))) << "root needs no sudo, which may be missing";
      // This text would also match inside a sudo line; the check above rules that out.
      EXPECT_THAT(Calls(), HasSubstr("apt-get install -y -q --no-install-recommends " + package));
    } else {
      EXPECT_THAT(Calls(), HasSubstr("sudo apt-get update -q\n")) << uid;
      EXPECT_THAT(Calls(),
                  HasSubstr("sudo apt-get install -y -q --no-install-recommends " + package + "\n"))
          << uid;
    }
  }
}

struct State {
  const char* what;
  const char* status;  // as dpkg-query -f '${Status}' writes it; "" for unknown
  bool present;
};
// GoogleTest finds this by the type's namespace and shows the row's name instead of its bytes.
void PrintTo(const State& state, std::ostream* out) { *out << state.what; }

class PackageStates : public PackageTools, public ::testing::WithParamInterface<State> {};

TEST_P(PackageStates, CountAsPresentOnlyWhenInstalledAndConfigured) {
  const std::string package = Set("run").front();
  // The rows differ in telling places: "hold ok installed" counts although its first word is not
  // install, while "install ok half-installed" does not although it ends in "installed".
  States(package, GetParam().status);
  Finished run = Script({"run"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  if (GetParam().present) {
    // Empty means that not even dpkg was asked for the foreign architectures.
    EXPECT_EQ(Calls(), "") << "nothing to install";
  } else {
    // The line break right after the name shows that no other package is installed along with it.
    EXPECT_THAT(Calls(),
                HasSubstr("apt-get install -y -q --no-install-recommends " + package + "\n"));
    EXPECT_THAT(run.output, HasSubstr("Installing: " + package + "\n"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dpkg, PackageStates,
    ::testing::Values(State{"Installed", "install ok installed", true},
                      State{"InstalledOnHold", "hold ok installed", true},
                      State{"HalfInstalled", "install ok half-installed", false},
                      State{"UnpackedOnly", "install ok unpacked", false},
                      State{"HalfConfigured", "install ok half-configured", false},
                      State{"RemovedButConfigured", "deinstall ok config-files", false},
                      State{"PurgedWithConfigFilesLeft", "purge ok config-files", false},
                      State{"NotInstalled", "unknown ok not-installed", false},
                      State{"UnknownToDpkg", "", false}),
    [](const ::testing::TestParamInfo<State>& info) { return std::string(info.param.what); });

}  // namespace
