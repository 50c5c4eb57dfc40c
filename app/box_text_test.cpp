#include "app/box_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

struct BoxCase {
  const char* name;
  std::string console;
  std::string box;
};

const std::vector<BoxCase> kCases = {
    {"an option's description broken by hand is one line again",
     "  --setup          change the programs: the New User window with the saved\n"
     "                   programs; OK starts the rotation again\n",
     "--setup - change the programs: the New User window with the saved programs; OK starts the "
     "rotation again"},
    {"an option of two words keeps them", "  --status --json  the same, for scripts\n",
     "--status --json - the same, for scripts"},
    {"lines of their own stay so", "Usage: x [option]\nStarts it.\n\nOptions:\n",
     "Usage: x [option]\nStarts it.\n\nOptions:"},
    {"a listed line loses its indent, not the blanks inside it",
     "Programs:\n  1. \"a  b\"  <- next\n", "Programs:\n1. \"a  b\"  <- next"},
    {"a deep line after an empty one starts a line", "a\n\n     b\n", "a\n\nb"},
    {"one line", "tolvane-loader 1.1.0.2\n", "tolvane-loader 1.1.0.2"},
    {"an option without a description", "  --help\n", "--help"},
    {"an option with blanks after it and no description", "  --help    \n", "--help"},
    {"a line indented less than four blanks starts a line", "a\n   b\n", "a\nb"},
    {"line breaks at the end are dropped", "a\n\n\n", "a"},
    {"nothing", "", ""},
};

class BoxTextTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxTextTest, UndoesTheConsolesBreaksAndColumns) {
  EXPECT_EQ(BoxText(GetParam().console), GetParam().box) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Texts, BoxTextTest, ::testing::ValuesIn(kCases));

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) {
    if (word != "-") words.push_back(word);
  }
  return words;
}

// The help as a box shows it: every word of the console's text, in order,
// and no sentence broken by hand, which the box would wrap a second time.
TEST(BoxTextOfHelp, KeepsEveryWordAndBreaksNoSentence) {
  const std::string box = BoxText(HelpText());
  EXPECT_EQ(Words(box), Words(HelpText()));
  std::istringstream lines(box);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '-') continue;
    const char last = line.back();
    EXPECT_TRUE(last == '.' || last == ':' || last == ']') << "broken by hand: " << line;
  }
}

}  // namespace
