#include "app/desktop_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ExecCase {
  std::string program;
  std::string exec;  // as the Exec= value holds it
};

const std::vector<ExecCase> kExecCases = {
    {"/home/me/.local/share/tolvane-loader/tolvane-loader",
     "/home/me/.local/share/tolvane-loader/tolvane-loader"},
    {"/home/my files/tl", "\"/home/my files/tl\""},
    {"/opt/100%/tl", "/opt/100%%/tl"},  // no field code
    {"/opt/it's 100%/tl", "\"/opt/it's 100%%/tl\""},
    // Escaped inside the quotes, then each backslash doubled as a string.
    {"/opt/\"q\"/tl", "\"/opt/\\\\\"q\\\\\"/tl\""},
    {"/opt/$HOME`x`\\y/tl", "\"/opt/\\\\$HOME\\\\`x\\\\`\\\\\\\\y/tl\""},
    {"/opt/a\tb/tl", "\"/opt/a\tb/tl\""},
    {"/opt/a\nb/tl", "\"/opt/a\\nb/tl\""},  // a line break would end the value
    {"/opt/[x]/tl", "\"/opt/[x]/tl\""},
    {"/opt/\xc3\x98ystein/tl", "/opt/\xc3\x98ystein/tl"},
};

TEST(DesktopEntry, ExecQuotesAndEscapesAsTheDesktopEntryRulesAsk) {
  for (const ExecCase& row : kExecCases) {
    EXPECT_EQ(ExecProgram(row.program), row.exec) << row.program;
  }
}

// The characters that the Desktop Entry rules reserve and the rows above do
// not show, each alone in a path, ask for the quotes: without them
// desktop-file-validate refuses the entry.
TEST(DesktopEntry, AnyOneReservedCharacterAloneAsksForQuotes) {
  for (char reserved : std::string("'><~|&;*?#()")) {
    const std::string program = std::string("/opt/a") + reserved + "b/tl";
    EXPECT_EQ(ExecProgram(program), "\"" + program + "\"") << reserved;
  }
}

TEST(DesktopEntry, TheProgramReadBackIsTheProgramWritten) {
  for (const ExecCase& row : kExecCases) {
    for (const char* arguments : {"", " --setup", " %U"}) {
      EntryFacts facts =
          ReadEntryFacts("[Desktop Entry]\nExec=" + ExecProgram(row.program) + arguments + "\n");
      EXPECT_EQ(facts.program, row.program) << row.exec << arguments;
    }
  }
}

TEST(DesktopEntry, EveryExecOfTheLauncherStartsTheProgramWithItsArguments) {
  const std::string entry_template =
      "[Desktop Entry]\n"
      "Name=Tolvane Loader\n"
      "Exec=tolvane-loader\n"
      "X-Exec=tolvane-loader\n"
      "\n"
      "[Desktop Action change-programs]\n"
      "Exec=tolvane-loader --setup\n"
      "[Desktop Action other]\n"
      "Exec=tolvane-loaders\n"
      "Exec=tolvane-loader";
  EXPECT_EQ(EntryStarting(entry_template, "/my home/tl"),
            "[Desktop Entry]\n"
            "Name=Tolvane Loader\n"
            "Exec=\"/my home/tl\"\n"
            "X-Exec=tolvane-loader\n"
            "\n"
            "[Desktop Action change-programs]\n"
            "Exec=\"/my home/tl\" --setup\n"
            "[Desktop Action other]\n"
            "Exec=tolvane-loaders\n"
            "Exec=\"/my home/tl\"");
}

struct FactsCase {
  const char* name;
  std::string entry;
  std::optional<std::string> program;
  bool switched_off;
};

const std::vector<FactsCase> kFactsCases = {
    {"the install's entry", "[Desktop Entry]\nType=Application\nExec=/opt/tl\n", "/opt/tl", false},
    {"only the entry's own group counts",
     "[Desktop Action a]\nExec=/opt/action\nHidden=true\n[Desktop Entry]\nExec=/opt/tl --x\n"
     "[Desktop Action b]\nExec=/opt/b\nX-GNOME-Autostart-enabled=false\n",
     "/opt/tl", false},
    {"no Exec", "[Desktop Entry]\nName=x\n", std::nullopt, false},
    {"a bare name", "[Desktop Entry]\nExec=tolvane-loader\n", "tolvane-loader", false},
    {"blanks around =, CR LF line ends", "[Desktop Entry]\r\nExec = \"/a b/tl\" \r\n", "/a b/tl",
     false},
    {"hidden", "[Desktop Entry]\nExec=/opt/tl\nHidden=true\n", "/opt/tl", true},
    {"switched off in GNOME", "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\nExec=/opt/tl\n",
     "/opt/tl", true},
    {"switched on in GNOME", "[Desktop Entry]\nX-GNOME-Autostart-enabled=true\nHidden=false\n",
     std::nullopt, false},
    {"a comment", "[Desktop Entry]\n#Exec=/opt/old\nExec=/opt/tl\n", "/opt/tl", false},
    {"escaped blanks", "[Desktop Entry]\nExec=/opt/a\\sb\n", "/opt/a", false},
};

TEST(DesktopEntry, ReadsTheProgramAndWhetherTheEntryIsSwitchedOff) {
  for (const FactsCase& row : kFactsCases) {
    EntryFacts facts = ReadEntryFacts(row.entry);
    EXPECT_EQ(facts.program, row.program) << row.name;
    EXPECT_EQ(facts.switched_off, row.switched_off) << row.name;
  }
}

}  // namespace
