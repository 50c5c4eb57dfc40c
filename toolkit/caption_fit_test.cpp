/*
 * Checks the two sizing rules for one-line captions, CaptionRoom and FitCaption, as plain
 * arithmetic with no window. Each test walks a table of cases and prints the case's description
 * when the result differs.
 */
#include "toolkit/caption_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(CaptionFitTest, RoomReachesToTheNextControlOnTheSameRowsOrTheClientEdge) {
  const Rect label{8, 8, 100, 17};
  struct Case {
    const char* what;
    std::vector<Rect> others;
    int client_width;
    int room;
  };
  // The label covers x 8 to 108 and y 8 to 25. A neighbour at x 120 leaves 120 - 4 - 8 = 108, and
  // the client edge leaves 319 - 4 - 8 = 307. The neighbour at 60 would leave 48, so the layout
  // width of 100 wins.
  const Case cases[] = {
      {"the count field beside it", {{120, 8, 73, 22}, {8, 32, 305, 21}}, 319, 108},
      {"the nearer of two", {{200, 0, 10, 10}, {150, 20, 10, 10}}, 319, 138},
      {"a control just above or below it does not count",
       {{120, 25, 73, 22}, {120, 0, 73, 8}},
       319,
       307},
      {"nor does one that starts left of it or where it starts",
       {{0, 8, 50, 17}, {8, 8, 5, 5}},
       0,
       0},
      {"no control and no known client edge", {}, 0, 0},
      {"never less than the layout width", {{60, 8, 10, 10}}, 319, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaptionRoom(label, c.others, c.client_width), c.room) << c.what;
  }
}

TEST(CaptionFitTest, ACaptionGrowsToItsWidthThenShrinksItsFontToStayInItsRoom) {
  // A face whose caption is 10 pixels wide per pixel of character height.
  auto ten_per_pixel = [](int height) { return 10 * height; };
  struct Case {
    const char* what;
    int layout_width;
    int room;
    CaptionFit fit;
  };
  // At height 11 the caption needs 110 pixels. Room 108 forces height 10, which needs 100. Room 60
  // is too small even for height 8, which needs 80, so the width is cut to 60.
  const Case cases[] = {
      {"narrower than the layout width", 150, 200, {150, 11}},
      {"wider: takes its own width", 100, 200, {110, 11}},
      {"exactly the room", 100, 110, {110, 11}},
      {"too wide for the room: one pixel smaller", 100, 108, {100, 10}},
      {"no limit", 50, 0, {110, 11}},
      {"never below the smallest font; cut at the room", 40, 60, {60, kSmallestCaptionFont}},
      {"a room narrower than the layout width keeps the layout width",
       100,
       60,
       {100, kSmallestCaptionFont}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitCaption(c.layout_width, c.room, 11, ten_per_pixel), c.fit) << c.what;
  }
}

}  // namespace
