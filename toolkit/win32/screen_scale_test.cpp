// Laying a window out at a screen's DPI on the Win32 back end: the rounding
// of the layout's pixels, and a window moved to a monitor of another DPI
// (WM_DPICHANGED), laid out again there and back, in the test's own process.

#include "toolkit/win32/screen_scale.h"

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

struct ScaleCase {
  int layout_pixels;
  int dpi;
  int expected;
};

const std::vector<ScaleCase> kScaleCases = {
    {11, 96, 11},    {305, 96, 305},  // at 96 DPI nothing changes
    {11, 144, 17},                    // 16.5: a half rounds up
    {-11, 144, -17},                  // and away from zero below it
    {11, 120, 14},                    // 13.75
    {21, 120, 26},                    // 26.25
    {25, 144, 38},   {15, 192, 30},  {0, 192, 0},
};

TEST(ScreenScale, ScalesAsTheLayoutsOwnScalingRounds) {
  for (const ScaleCase& c : kScaleCases) {
    EXPECT_EQ(Scaled(c.layout_pixels, c.dpi), c.expected)
        << c.layout_pixels << " at " << c.dpi << " DPI";
  }
}

COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  COLORREF pixel = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return pixel;
}

// A picture of 2 by 2 pixels of four colours, drawn at 6 by 4: each pixel a
// block of its own colour, no colour between them.
TEST(ScreenScale, ABitmapIsScaledPixelForPixelAndKeptAtItsOwnSize) {
  const COLORREF colours[2][2] = {{RGB(255, 0, 0), RGB(0, 255, 0)},
                                  {RGB(0, 0, 255), RGB(255, 255, 255)}};
  HDC screen = GetDC(nullptr);
  HBITMAP source = CreateCompatibleBitmap(screen, 2, 2);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, source);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) SetPixel(dc, x, y, colours[y][x]);
  }
  SelectObject(dc, old);
  DeleteDC(dc);

  EXPECT_EQ(ScaledBitmap(source, 2, 2), source);
  HBITMAP scaled = ScaledBitmap(source, 6, 4);
  ASSERT_NE(scaled, source);
  BITMAP info{};
  GetObjectA(scaled, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 6);
  EXPECT_EQ(info.bmHeight, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(PixelOf(scaled, x, y), colours[y / 2][x / 3]) << x << "," << y;
    }
  }
  DeleteObject(scaled);
  DeleteObject(source);
}

// The frame around a client area: the system's own at its DPI, and at
// twice that a frame no thinner, with a taller caption.
TEST(ScreenScale, TheFrameIsTheSystemsAtItsDpiAndScaledAtAnother) {
  const DWORD style = WS_CAPTION | WS_SYSMENU | WS_BORDER;
  HDC screen = GetDC(nullptr);
  const int system_dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  RECT system_frame{0, 0, 300, 200};
  AdjustWindowRectEx(&system_frame, style, FALSE, 0);
  RECT at_system{0, 0, 300, 200};
  AddFrame(at_system, style, 0, system_dpi);
  EXPECT_TRUE(EqualRect(&at_system, &system_frame));

  RECT doubled{0, 0, 300, 200};
  AddFrame(doubled, style, 0, 2 * system_dpi);
  EXPECT_LE(doubled.left, system_frame.left);
  EXPECT_GE(doubled.right, system_frame.right);
  EXPECT_GE(doubled.bottom, system_frame.bottom);
  EXPECT_LT(doubled.top, system_frame.top) << "a caption taller than at the system's DPI";
}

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

struct Placed {
  std::string window_class;
  RECT rect;  // in the window's client area
  bool visible;
  LONG font_height;  // 0 where the control has the system's font
};

struct Layout {
  RECT client;
  LONG font_height;
  std::vector<Placed> children;
};

Layout LayoutOf(HWND window) {
  Layout layout{};
  GetClientRect(window, &layout.client);
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    char name[64];
    GetClassNameA(child, name, sizeof name);
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    LOGFONTA face{};
    if (auto font = reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0))) {
      GetObjectA(font, sizeof face, &face);
    }
    layout.children.push_back({name, rect, IsWindowVisible(child) != FALSE, face.lfHeight});
  }
  auto font = reinterpret_cast<HFONT>(SendMessageA(GetWindow(window, GW_CHILD), WM_GETFONT, 0, 0));
  LOGFONTA face{};
  GetObjectA(font, sizeof face, &face);
  layout.font_height = face.lfHeight;
  return layout;
}

TEST(ScreenScale, AWindowMovedToAnotherDpiIsLaidOutAgainThereAndBack) {
  Win32Backend backend{GetModuleHandleA(nullptr)};
  TApplication app{backend};
  TestForm* form = nullptr;
  app.CreateForm(form, NewUserLayout());
  form->Show();
  RunWaitingTurns(backend);
  HWND window = FormWindow::HandleOf(form->Peer());
  const int dpi = static_cast<FormWindow&>(form->Peer()).Dpi();
  const Layout before = LayoutOf(window);
  RECT before_outer{};
  GetWindowRect(window, &before_outer);

  // The system moves the window to a monitor of twice the DPI, with the
  // place it suggests there.
  const int doubled = 2 * dpi;
  RECT suggested{10, 20, 10 + 700, 20 + 500};
  SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(doubled, doubled),
               reinterpret_cast<LPARAM>(&suggested));
  RunWaitingTurns(backend);
  const Layout there = LayoutOf(window);
  EXPECT_EQ(there.font_height, 2 * before.font_height);
  RECT outer{};
  GetWindowRect(window, &outer);
  EXPECT_TRUE(EqualRect(&outer, &suggested));
  ASSERT_EQ(there.children.size(), before.children.size());
  for (size_t i = 0; i < before.children.size(); ++i) {
    const Placed& was = before.children[i];
    const Placed& is = there.children[i];
    SCOPED_TRACE(was.window_class + " " + std::to_string(i));
    EXPECT_EQ(is.rect.right - is.rect.left == 0, was.rect.right - was.rect.left == 0);
    if (was.window_class == "TolvaneStepButtons") {
      // Over the field's client area, within the field's edge (the
      // system's, not the layout's): only their width is the layout's.
      EXPECT_EQ(is.rect.right - is.rect.left, 2 * (was.rect.right - was.rect.left));
      continue;
    }
    EXPECT_EQ(is.rect.left, 2 * was.rect.left);
    EXPECT_EQ(is.rect.top, 2 * was.rect.top);
    EXPECT_EQ(is.rect.bottom - is.rect.top, 2 * (was.rect.bottom - was.rect.top));
    // Every font twice as high: the label's too, as its room grows with the DPI.
    EXPECT_EQ(is.font_height, 2 * was.font_height);
    // A label's width is its caption's, measured in its font.
    if (was.window_class != "Static") {
      EXPECT_EQ(is.rect.right - is.rect.left, 2 * (was.rect.right - was.rect.left));
    }
  }

  // Back on the first monitor, every pixel as it was.
  RECT back{};
  GetWindowRect(window, &back);
  back.right = back.left + (before_outer.right - before_outer.left);
  back.bottom = back.top + (before_outer.bottom - before_outer.top);
  SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&back));
  RunWaitingTurns(backend);
  const Layout again = LayoutOf(window);
  EXPECT_TRUE(EqualRect(&again.client, &before.client));
  EXPECT_EQ(again.font_height, before.font_height);
  ASSERT_EQ(again.children.size(), before.children.size());
  for (size_t i = 0; i < before.children.size(); ++i) {
    SCOPED_TRACE(before.children[i].window_class + " " + std::to_string(i));
    EXPECT_TRUE(EqualRect(&again.children[i].rect, &before.children[i].rect));
    EXPECT_EQ(again.children[i].visible, before.children[i].visible);
  }
}

}  // namespace
