// The New User window's label on a real X server, read back from a
// screenshot of the window. For each common sans face of a Debian or Ubuntu
// desktop, made the only face the launcher can find, at scale 1 and 2:
// "Number of Programs" shows whole (read back as text) and on one line,
// from where the layout puts the label to before the count field, which
// stays where the layout puts it.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/e2e/desktop/test_desktop.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// Layout places, in pixels at scale 1 (resources/TFRMNEWUSER.layout).
constexpr int kLabelLeft = 8, kLabelTop = 8, kLabelHeight = 17;
constexpr int kCountFieldLeft = 120, kCountFieldTop = 8, kCountFieldHeight = 22;
constexpr int kFirstEditTop = 32;
constexpr int kClientWidth = 319;

/// Where a picture is darker than its background (text, frames).
struct Ink {
  int left = -1, right = -1, top = -1, bottom = -1;
  bool rows_contiguous = true;
};

Ink DarkIn(const Picture& picture, int left, int top, int right, int bottom, int background) {
  Ink ink;
  int last_row = -1;
  for (int y = top; y <= bottom; ++y) {
    bool row_has_ink = false;
    for (int x = left; x <= right; ++x) {
      if (picture.Luminance(x, y) > background - 40) continue;
      row_has_ink = true;
      if (ink.left < 0 || x < ink.left) ink.left = x;
      ink.right = std::max(ink.right, x);
    }
    if (!row_has_ink) continue;
    if (last_row >= 0 && y != last_row + 1) ink.rows_contiguous = false;
    if (ink.top < 0) ink.top = y;
    ink.bottom = last_row = y;
  }
  return ink;
}

/// A fontconfig set-up that knows the faces of `family` and nothing else;
/// empty when the family is not installed.
std::string OnlyFamily(const TempDir& folder, const std::string& family) {
  Finished files = RunCommand({"fc-list", ":family=" + family, "file"}, CleanEnvironment());
  fs::create_directories(folder.path() / "fonts");
  std::istringstream lines(files.output);
  int linked = 0;
  for (std::string line; std::getline(lines, line);) {
    std::string file = line.substr(0, line.find(':'));
    if (file.empty() || !fs::exists(file)) continue;
    fs::create_symlink(file, folder.path() / "fonts" / fs::path(file).filename());
    ++linked;
  }
  if (linked == 0) return "";
  std::string config = folder.File("fonts.conf");
  TempDir::WriteFile(config,
                     "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                     "<fontconfig><dir>" +
                         folder.File("fonts") + "</dir><cachedir>" + folder.File("cache") +
                         "</cachedir></fontconfig>\n");
  return config;
}

std::string ReadText(const Picture& picture, const Ink& ink, int scale, const TempDir& folder) {
  int margin = 3 * scale;
  std::string file = folder.File("caption.pgm");
  picture.WriteGrey(file, ink.left - margin, ink.top - margin,
                    ink.right - ink.left + 1 + 2 * margin, ink.bottom - ink.top + 1 + 2 * margin,
                    4 / scale);
  Finished read = RunCommand({"tesseract", file, "-", "--psm", "7"},
                             CleanEnvironment({"OMP_THREAD_LIMIT=1"}), seconds(30));
  std::string text = read.output;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

struct Look {
  const char* family;
  int scale;
};

class NewUserCaption : public ::testing::TestWithParam<Look> {
 protected:
  static void SetUpTestSuite() { server = new XServer(false); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  /// The New User window as the X server shows it, once it has drawn itself.
  Picture Shown(const std::string& window, int scale) {
    Picture last;
    WaitFor([&] {
      Picture now = GrabWindow(*server, window);
      bool drawn = now.width == kClientWidth * scale && now.rgb == last.rgb;
      last = std::move(now);
      return drawn;
    });
    return last;
  }

  static XServer* server;
  TempDir fonts;
  LauncherCopy copy;
};

XServer* NewUserCaption::server = nullptr;

TEST_P(NewUserCaption, ShowsWholeOnOneLineBeforeTheCountField) {
  const auto [family, s] = GetParam();
  std::string config = OnlyFamily(fonts, family);
  if (config.empty()) GTEST_SKIP() << family << " is not installed";

  Process launcher({copy.launcher},
                   server->ClientEnvironment({"QT_QPA_PLATFORM=xcb", "FONTCONFIG_FILE=" + config,
                                              "QT_SCALE_FACTOR=" + std::to_string(s)}),
                   copy.folder.File("output"));
  std::string window = server->FindWindow("New User");
  ASSERT_FALSE(window.empty()) << TempDir::ReadFile(copy.folder.File("output"));
  server->Xdotool({"windowraise", window});  // in front of the Loading window
  Picture shown = Shown(window, s);
  ASSERT_EQ(shown.width, kClientWidth * s);

  int background = shown.Luminance(2 * s, 2 * s);
  Ink caption = DarkIn(shown, 0, kLabelTop * s - 4 * s, kCountFieldLeft * s - 1,
                       kFirstEditTop * s - 2 * s, background);
  ASSERT_GE(caption.left, 0) << "no caption drawn";
  EXPECT_TRUE(caption.rows_contiguous) << "the caption takes more than one line";
  EXPECT_GE(caption.left, kLabelLeft * s);
  EXPECT_LE(caption.left, kLabelLeft * s + 2 * s) << "the caption starts where the label does";
  EXPECT_LE(caption.bottom, (kLabelTop + kLabelHeight) * s) << "it stays in the label's rows";
  EXPECT_LT(caption.right, (kCountFieldLeft - 1) * s) << "it runs into the count field";

  int middle = (kCountFieldTop + kCountFieldHeight / 2) * s;
  Ink field_edge = DarkIn(shown, (kCountFieldLeft - 2) * s, middle, kCountFieldLeft * s + s - 1,
                          middle, background);
  EXPECT_GE(field_edge.left, kCountFieldLeft * s) << "the count field stays at its place";
  EXPECT_LT(field_edge.left, kCountFieldLeft * s + s);

  EXPECT_EQ(ReadText(shown, caption, s, fonts), "Number of Programs");
}

std::string LookName(const ::testing::TestParamInfo<Look>& info) {
  std::string name;
  for (const char* c = info.param.family; *c; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name + "AtScale" + std::to_string(info.param.scale);
}

INSTANTIATE_TEST_SUITE_P(CommonSansFaces, NewUserCaption,
                         ::testing::Values(Look{"DejaVu Sans", 1}, Look{"DejaVu Sans", 2},
                                           Look{"Liberation Sans", 1}, Look{"Liberation Sans", 2},
                                           Look{"Noto Sans", 1}, Look{"Noto Sans", 2}),
                         LookName);

}  // namespace
