// Static texts on the Win32 back end, read back from the window's pixels:
// the New User window's label in the layout's face, and the same label in
// each common sans face that is installed. Each caption shows on one line,
// whole (its ink is that of the caption drawn unclipped in the label's
// font), and ends before the control beside it.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/resource_data.h"
#include "toolkit/testing/test_form.h"
#include "toolkit/win32/form_window.h"
#include "toolkit/win32/testing/win32_test_support.h"

namespace {

constexpr const char* kCaption = "Number of Programs";

/// 32-bit pixels of a memory bitmap, top row first.
class Pixels {
 public:
  Pixels(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ =
        CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Pixels() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;

  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const {
    GdiFlush();
    DWORD pixel = bits_[y * width_ + x];
    return RGB((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
  }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_;
  int height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  DWORD* bits_ = nullptr;
};

/// Where a picture differs from its background.
struct Ink {
  int left = -1, right = -1;  // columns, inclusive; -1 when there is none
  int top = -1, bottom = -1;  // rows, inclusive
  bool rows_contiguous = true;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

Ink InkOf(const Pixels& pixels, COLORREF background) {
  Ink ink;
  int last_row = -1;
  for (int y = 0; y < pixels.height(); ++y) {
    bool row_has_ink = false;
    for (int x = 0; x < pixels.width(); ++x) {
      if (pixels.At(x, y) == background) continue;
      row_has_ink = true;
      if (ink.left < 0 || x < ink.left) ink.left = x;
      if (x > ink.right) ink.right = x;
    }
    if (!row_has_ink) continue;
    if (last_row >= 0 && y != last_row + 1) ink.rows_contiguous = false;
    if (ink.top < 0) ink.top = y;
    ink.bottom = last_row = y;
  }
  return ink;
}

/// The ink of `text` drawn whole on one line in `font`, as a static text draws it.
Ink InkOfWholeCaption(HFONT font, const std::string& text) {
  Pixels measure(1, 1);
  HGDIOBJ old = SelectObject(measure.dc(), font);
  SIZE extent{};
  GetTextExtentPoint32A(measure.dc(), text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(measure.dc(), old);

  Pixels pixels(extent.cx + 16, extent.cy + 8);
  RECT all{0, 0, pixels.width(), pixels.height()};
  FillRect(pixels.dc(), &all, GetSysColorBrush(COLOR_BTNFACE));
  old = SelectObject(pixels.dc(), font);
  SetBkMode(pixels.dc(), TRANSPARENT);
  SetTextColor(pixels.dc(), GetSysColor(COLOR_WINDOWTEXT));
  TextOutA(pixels.dc(), 8, 4, text.c_str(), static_cast<int>(text.size()));
  SelectObject(pixels.dc(), old);
  return InkOf(pixels, GetSysColor(COLOR_BTNFACE));
}

/// The ink the window shows from the label's left edge up to (not into)
/// `next`, the control beside it, over the label's rows; `columns` is set to
/// the width of that stretch.
Ink InkOnScreen(HWND window, HWND label, HWND next, int& columns) {
  UpdateWindow(window);
  RECT label_area{}, next_area{};
  GetWindowRect(label, &label_area);
  GetWindowRect(next, &next_area);
  POINT origin{label_area.left, label_area.top};
  ScreenToClient(window, &origin);
  Pixels pixels(next_area.left - label_area.left, label_area.bottom - label_area.top);
  HDC window_dc = GetDC(window);
  BitBlt(pixels.dc(), 0, 0, pixels.width(), pixels.height(), window_dc, origin.x, origin.y,
         SRCCOPY);
  ReleaseDC(window, window_dc);
  columns = pixels.width();
  return InkOf(pixels, GetSysColor(COLOR_BTNFACE));
}

void ExpectWholeOnOneLine(HWND window, HWND label, HWND next, const std::string& what) {
  ASSERT_NE(label, nullptr) << what;
  auto font = reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0));
  Ink whole = InkOfWholeCaption(font, WindowText(label));
  int columns = 0;
  Ink shown = InkOnScreen(window, label, next, columns);
  ASSERT_GE(shown.left, 0) << what << ": nothing drawn";
  EXPECT_TRUE(shown.rows_contiguous) << what << ": more than one line";
  EXPECT_EQ(shown.width(), whole.width()) << what << ": not the whole caption";
  EXPECT_EQ(shown.height(), whole.height()) << what;
  EXPECT_LT(shown.right, columns - 2) << what << ": runs into the control beside it";
}

/// The New User window's own layout, on a test form with handlers that do nothing.
TestForm::Setup NewUserLayout() {
  std::string layout(ResourceData("TFRMNEWUSER"));
  const std::string window_class = "TfrmNewUser";
  layout.replace(layout.find(window_class), window_class.size(), "TTestForm");
  std::map<std::string, std::function<void()>> handlers;
  for (const char* name : {"FormCreate", "SpinEdit1Change", "BitBtn1Click", "BitBtn2Click"}) {
    handlers[name] = [] {};
  }
  return TestForm::Setup(layout, handlers);
}

TEST(StaticTextCaption, TheNewUserLabelShowsWholeOnOneLine) {
  Win32Backend backend{GetModuleHandleA(nullptr)};
  TApplication app{backend};
  TestForm* form = nullptr;
  app.CreateForm(form, NewUserLayout());
  form->Show();
  RunWaitingTurns(backend);
  HWND window = FormWindow::HandleOf(form->Peer());
  ExpectWholeOnOneLine(window, ChildAt(window, 10, 10), ChildAt(window, 122, 10), "New User");
}

int CALLBACK NoteFace(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool FaceInstalled(const std::string& face) {
  LOGFONTA wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(wanted.lfFaceName, face.c_str(), LF_FACESIZE);
  bool found = false;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExA(dc, &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

TEST(StaticTextCaption, InEachCommonSansFaceTheLabelShowsWholeOnOneLine) {
  int faces_tried = 0;
  for (const char* face : {"DejaVu Sans", "Liberation Sans", "Noto Sans"}) {
    if (!FaceInstalled(face)) continue;
    ++faces_tried;
    Win32Backend backend{GetModuleHandleA(nullptr)};
    TApplication app{backend};
    TestForm* form = nullptr;
    app.CreateForm(form, TestForm::Setup{std::string("form frmCaption: TTestForm\n"
                                                     "  Left = 300\n  Top = 300\n"
                                                     "  ClientWidth = 319\n  ClientHeight = 40\n"
                                                     "  BorderStyle = bsToolWindow\n"
                                                     "  Font.Name = \"") +
                                         face +
                                         "\"\n"
                                         "  Font.Height = -11\n"
                                         "  control Number: TStaticText\n"
                                         "    Left = 8\n    Top = 8\n    Width = 100\n"
                                         "    Height = 17\n    Caption = \"" +
                                         kCaption +
                                         "\"\n"
                                         "  end\n"
                                         "  control Field: TEdit\n"
                                         "    Left = 120\n    Top = 8\n    Width = 73\n"
                                         "    Height = 22\n"
                                         "  end\n"
                                         "end\n"});
    form->Show();
    RunWaitingTurns(backend);
    HWND window = FormWindow::HandleOf(form->Peer());
    ExpectWholeOnOneLine(window, ChildAt(window, 10, 10), ChildAt(window, 122, 10), face);
  }
  if (faces_tried == 0) GTEST_SKIP() << "none of the common sans faces is installed";
}

}  // namespace
