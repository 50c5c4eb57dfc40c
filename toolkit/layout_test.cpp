/*
 * Feeds layout texts to ParseLayout and checks the tree, the typed reads and the exact error
 * messages. One test reads a valid layout from end to end, and one runs a table of broken texts.
 * The last parses valid text whose values have the wrong form for the reads asked of them.
 */
#include "toolkit/layout.h"

#include <gtest/gtest.h>

#include "toolkit/errors.h"

namespace {

constexpr const char* kLayout = R"(# a window
form frmTest: TfrmTest
  Caption = "Say \"hi\" \\ there"
  Left = -4
  Mask = $FF
  BorderIcons = [biSystemMenu,  biMinimize]
  Empty = []
  Visible = True
  control Edit1: TEdit
    Text = ""
  end

    control Button1: TBitBtn
    Kind = bkOK
    end
end
)";

TEST(LayoutTest, ReadsObjectsPropertiesAndValuesInOrder) {
  LayoutObject form = ParseLayout(kLayout, "TFRMTEST");
  EXPECT_EQ(form.keyword, "form");
  EXPECT_EQ(form.name, "frmTest");
  EXPECT_EQ(form.class_name, "TfrmTest");
  ASSERT_EQ(form.children.size(), 2u);
  EXPECT_EQ(form.children[0].name, "Edit1");
  EXPECT_EQ(form.children[1].class_name, "TBitBtn");
  EXPECT_EQ(form.children[1].line, 13);

  LayoutReader reader(form, "TFRMTEST");
  EXPECT_EQ(reader.Text("Caption", ""), "Say \"hi\" \\ there");
  EXPECT_EQ(reader.Integer("Left", 0), -4);
  // The $ marks a hexadecimal number: FF is 255.
  EXPECT_EQ(reader.Integer("Mask", 0), 255);
  EXPECT_EQ(reader.List("BorderIcons"), (std::vector<std::string>{"biSystemMenu", "biMinimize"}));
  EXPECT_TRUE(reader.List("Empty").empty());
  EXPECT_TRUE(reader.Boolean("Visible", false));
  EXPECT_EQ(reader.Integer("Top", 7), 7) << "a missing property gives the fallback";
  // Text is present but empty, so the result is empty and not the fallback x.
  EXPECT_EQ(LayoutReader(form.children[0], "TFRMTEST").Text("Text", "x"), "");
}

TEST(LayoutTest, RejectsBrokenTextWithResourceAndLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "R line 0: no form in the layout"},
      {"control A: TEdit\nend\n", "R line 1: a layout starts with a form"},
      {"form f: T\n  form g: T\n  end\nend\n", "R line 2: a form cannot be nested"},
      {"form f: T\n", "R line 1: f has no end"},
      {"form f: T\nend\nend\n", "R line 3: text after the end of the form"},
      {"form f T\nend\n", "R line 1: expected form Name: Class"},
      {"form f: T\n  Left 3\nend\n", "R line 2: expected Name = value"},
      {"form f: T\n  Left =\nend\n", "R line 2: missing value of Left"},
      {"form f: T\n  Caption = New User\nend\n",
       "R line 2: value of Caption must be a number, a word or a quoted text"},
      {"form f: T\n  Caption = \"a\" b\nend\n", "R line 2: text must be one quoted string"},
      {"form f: T\n  Caption = \"a\\n\"\nend\n", "R line 2: unknown escape in text"},
      {"form f: T\n  Left = 1\n  Left = 2\nend\n", "R line 3: Left given twice"},
      {"form f: T\n  Set = [a, b\nend\n", "R line 2: list must end with ]"},
  };
  for (const Case& c : cases) {
    try {
      ParseLayout(c.text, "R");
      // A text accepted by mistake is recorded without ending the loop, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ELayoutError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.text;
    }
  }
}

TEST(LayoutTest, TypedReadsRejectValuesOfTheWrongForm) {
  LayoutObject form = ParseLayout(
      "form f: T\n Text = word\n Number = \"12\"\n Flag = yes\n Set = a\n Word = \"w\"\nend\n",
      "R");
  LayoutReader reader(form, "R");
  EXPECT_THROW(reader.Text("Text", ""), ELayoutError);
  EXPECT_THROW(reader.Integer("Number", 0), ELayoutError);
  EXPECT_THROW(reader.Boolean("Flag", false), ELayoutError);
  EXPECT_THROW(reader.List("Set"), ELayoutError);
  EXPECT_THROW(reader.Word("Word", ""), ELayoutError);
  try {
    reader.RequireOnly({"Text", "Number", "Flag", "Set"});
    ADD_FAILURE();
  } catch (const ELayoutError& e) {
    EXPECT_STREQ(e.what(), "R line 6: T has no property Word");
  }
}

}  // namespace
