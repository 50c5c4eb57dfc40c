#include "app/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

struct ArgumentsCase {
  std::vector<std::string> arguments;
  LauncherMode expected;
};

const std::vector<ArgumentsCase> kCases = {
    {{}, LauncherMode::kStart},
    {{"--setup"}, LauncherMode::kSetup},
    {{"--status"}, LauncherMode::kStatus},
    {{"--status", "--json"}, LauncherMode::kStatusJson},
    {{"--json", "--status"}, LauncherMode::kStatusJson},
    {{"--help"}, LauncherMode::kHelp},
    {{"--version"}, LauncherMode::kVersion},
    // Anything else starts the launcher as before.
    {{"--json"}, LauncherMode::kStart},
    {{"/minimized"}, LauncherMode::kStart},
    {{"--SETUP"}, LauncherMode::kStart},
    {{"-h"}, LauncherMode::kStart},
    {{"--setup=now"}, LauncherMode::kStart},
    // The first option recognised decides.
    {{"extra", "--version", "--setup"}, LauncherMode::kVersion},
    {{"--setup", "--status"}, LauncherMode::kSetup},
    // --autostart takes the argument after it.
    {{"--autostart", "on"}, LauncherMode::kAutostartOn},
    {{"--autostart", "off"}, LauncherMode::kAutostartOff},
    {{"extra", "--autostart", "off", "--setup"}, LauncherMode::kAutostartOff},
    {{"--status", "--autostart", "on"}, LauncherMode::kStatus},
    {{"--autostart"}, LauncherMode::kUsageError},
    {{"--autostart", "yes"}, LauncherMode::kUsageError},
    {{"--autostart", "--status"}, LauncherMode::kUsageError},
    {{"--autostart=on"}, LauncherMode::kStart},
};

class CommandLineTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(CommandLineTest, RecognisesItsOptionsAndIgnoresEverythingElse) {
  EXPECT_EQ(ParseCommandLine(GetParam().arguments), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineTest, ::testing::ValuesIn(kCases));

TEST(CommandLineErrors, AValueThatAutostartDoesNotTakeIsOneLineThatSaysWhich) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--autostart"}, "tolvane-loader: --autostart needs a value: on or off\n"},
      {{"--autostart", "ON"}, "tolvane-loader: --autostart takes on or off, not \"ON\"\n"},
      {{"--autostart", ""}, "tolvane-loader: --autostart takes on or off, not \"\"\n"},
  };
  for (const auto& [arguments, expected] : cases) {
    std::string error;
    EXPECT_EQ(ParseCommandLine(arguments, &error), LauncherMode::kUsageError);
    EXPECT_EQ(error, expected);
  }
}

TEST(CommandLineTexts, HelpNamesEveryOptionAndVersionIsOneLine) {
  for (const char* option : {"--setup", "--status", "--json", "--autostart on", "--autostart off",
                             "--help", "--version"}) {
    EXPECT_THAT(HelpText(), HasSubstr(option));
  }
  EXPECT_EQ(VersionText(), "tolvane-loader " TOLVANE_EXPECTED_VERSION "\n");
}

}  // namespace
