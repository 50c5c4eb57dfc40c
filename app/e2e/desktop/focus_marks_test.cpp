// Where the focus is, as the New User window shows it on a real X server
// with a window manager (openbox), read back from screenshots: the control
// that has the focus shows its focus mark after Tab, Shift+Tab and the
// core's own moves, and the button Enter presses has the default look - the
// focused button, else OK.

#include <gtest/gtest.h>

#include "app/e2e/desktop/test_desktop.h"

namespace {

// Client-area places of the layout (resources/TFRMNEWUSER.layout).
struct Area {
  int left, top, width, height;
};
constexpr Area kEdit1{8, 32, 305, 21};
constexpr Area kOk{8, 184, 137, 25};
constexpr Area kCancel{176, 184, 137, 25};

/// The pixels of `area`; for an edit box only its edge, where its focus
/// frame is drawn, away from the text, the selection and the cursor.
std::vector<int> Look(const Picture& shown, Area area, bool edge_only = false) {
  std::vector<int> pixels;
  for (int y = area.top; y < area.top + area.height; ++y) {
    for (int x = area.left; x < area.left + area.width; ++x) {
      bool edge = x < area.left + 2 || y < area.top + 2 || x >= area.left + area.width - 2 ||
                  y >= area.top + area.height - 2;
      if (!edge_only || edge) pixels.push_back(shown.Luminance(x, y));
    }
  }
  return pixels;
}

class FocusMarks : public ::testing::Test {
 protected:
  void SetUp() override {
    launcher_ = std::make_unique<Process>(std::vector<std::string>{copy_.launcher},
                                          server_.ClientEnvironment({"QT_QPA_PLATFORM=xcb"}),
                                          copy_.folder.File("output"));
    window_ = server_.FindWindow("New User", /*visible=*/true);
    ASSERT_FALSE(window_.empty()) << TempDir::ReadFile(copy_.folder.File("output"));
    // A click where no control is brings the window in front of the Loading
    // window; its first activation gives Edit1 the focus.
    ASSERT_TRUE(server_.ClickUntilFocused(window_, 160, 90));
  }
  /// The window once it has drawn itself after `keys`.
  Picture After(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) server_.Xdotool({"key", "--window", window_, key});
    Picture last;
    WaitFor([&] {
      Picture now = GrabWindow(server_, window_);
      bool settled = now.width > 0 && now.rgb == last.rgb;
      last = std::move(now);
      return settled;
    });
    return last;
  }

  XServer server_{/*window_manager=*/true};
  LauncherCopy copy_;
  std::unique_ptr<Process> launcher_;
  std::string window_;
};

TEST_F(FocusMarks, ShowOnTheFocusedControlAndTheDefaultLookOnTheButtonEnterPresses) {
  Picture in_edit1 = After({});
  Picture on_ok = After(std::vector<std::string>(6, "Tab"));
  Picture on_cancel = After({"Tab"});
  Picture back_on_ok = After({"shift+Tab"});
  Picture back_in_edit1 = After(std::vector<std::string>(6, "shift+Tab"));

  EXPECT_NE(Look(in_edit1, kEdit1, true), Look(on_ok, kEdit1, true))
      << "Edit1 shows no focus frame after the first activation";
  EXPECT_NE(Look(on_ok, kOk), Look(in_edit1, kOk)) << "OK shows no focus mark after Tab";
  EXPECT_NE(Look(on_cancel, kCancel), Look(in_edit1, kCancel))
      << "Cancel shows neither the focus mark nor the default look after Tab";
  EXPECT_NE(Look(on_cancel, kOk), Look(in_edit1, kOk))
      << "OK keeps the default look while Enter presses Cancel";
  EXPECT_EQ(Look(back_on_ok, kOk), Look(on_ok, kOk)) << "OK after Shift+Tab";
  EXPECT_EQ(Look(back_on_ok, kCancel), Look(in_edit1, kCancel)) << "Cancel after Shift+Tab";
  EXPECT_EQ(Look(back_in_edit1, kOk), Look(in_edit1, kOk)) << "OK is the default button again";
  EXPECT_EQ(Look(back_in_edit1, kEdit1, true), Look(in_edit1, kEdit1, true));
}

}  // namespace
