// The New User window on the Win32 back end, in this process, with its
// real layout resource and the real kernel32 profile functions: native
// controls, focus and tab order, the count field's keys and step buttons,
// Enter, Esc and Space through the message loop, the glyph buttons, the
// confirm step with its closing message, and a settings file that cannot
// be written.

#include <gtest/gtest.h>
#include <oleacc.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "settings/date_format.h"
#include "settings/profile_store.h"
#include "settings/testing/profile_file_win32.h"
#include "settings/testing/temp_dir.h"
#include "setup/NewUnit.h"
#include "toolkit/application.h"
#include "toolkit/win32/form_window.h"
#include "toolkit/win32/native_controls.h"
#include "toolkit/win32/step_buttons.h"
#include "toolkit/win32/testing/win32_test_support.h"

namespace {

constexpr const char* kClosingText =
    "You must now restart Quillfen Tolvane program loader.  This will start tommorow";

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class NewUserWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.SetTitle("Tolvane Loader");
    app_.CreateForm(frmNewUser, SettingsAccess{[this] { return settings_path_; }, context_});
    ASSERT_EQ(app_.MainForm(), frmNewUser);
    window_ = FormWindow::HandleOf(frmNewUser->Peer());
    frmNewUser->Show();
    RunWaitingTurns(counting_);
  }

  // The native controls, found at their places in the layout.
  HWND Edit(int k) const { return ChildAt(window_, 10, 32 * k + 2); }
  HWND CountField() const { return ChildAt(window_, 122, 10); }
  HWND Label() const { return ChildAt(window_, 10, 10); }
  HWND OkButton() const { return ChildAt(window_, 10, 186); }
  HWND CancelButton() const { return ChildAt(window_, 178, 186); }
  HWND StepButtonsWindow() const {
    return FindWindowExA(window_, nullptr, StepButtons::kClassName, nullptr);
  }

  /// A key through the message loop to the control with the focus.
  bool Press(UINT virtual_key) {
    PostKey(GetFocus(), virtual_key);
    return RunWaitingTurns(counting_);
  }
  void Type(const std::string& characters) {
    PostCharacters(GetFocus(), characters);
    RunWaitingTurns(counting_);
  }
  std::vector<bool> EditsEnabled() const {
    std::vector<bool> enabled;
    for (int k = 1; k <= 5; ++k) enabled.push_back(IsWindowEnabled(Edit(k)) != FALSE);
    return enabled;
  }
  std::pair<DWORD, DWORD> Selection(HWND edit) const {
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }

  TempDir folder_;
  std::string settings_path_ = folder_.File("tolvane-loader.ini");
  DateFormatSettings date_format_ = LoadDateFormatSettings();
  SettingsContext context_{SystemProfileStore(), date_format_, SystemClock()};
  Win32Backend backend_{GetModuleHandleA(nullptr)};
  CountingBackend counting_{backend_};
  TApplication app_{counting_};
  HWND window_ = nullptr;
};

/// What the window shows of `control`, pixel for pixel as it goes to the
/// screen, once it has drawn itself.
class OnScreen {
 public:
  /// `redraw`: after drawing the whole window again, else as it stands.
  explicit OnScreen(HWND control, bool redraw = true) {
    if (redraw) {
      RedrawWindow(GetAncestor(control, GA_ROOT), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    // The window's own pixels, as they go to the screen: the desktop's copy
    // of them can lag behind the drawing.
    HWND window = GetAncestor(control, GA_ROOT);
    GetWindowRect(control, &area_);
    POINT origin{area_.left, area_.top};
    ScreenToClient(window, &origin);
    int width = area_.right - area_.left;
    int height = area_.bottom - area_.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(window);
    HDC copy = CreateCompatibleDC(screen);
    DWORD* bits = nullptr;
    HBITMAP bitmap =
        CreateDIBSection(copy, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    HGDIOBJ old = SelectObject(copy, bitmap);
    BitBlt(copy, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    for (int i = 0; i < width * height; ++i) {
      pixels_.push_back(RGB((bits[i] >> 16) & 0xff, (bits[i] >> 8) & 0xff, bits[i] & 0xff));
    }
    SelectObject(copy, old);
    DeleteObject(bitmap);
    DeleteDC(copy);
    ReleaseDC(window, screen);
  }
  COLORREF At(int x, int y) const { return pixels_[y * (area_.right - area_.left) + x]; }
  /// Pixels of row `y`, columns `from` to `to`, that are not the button face.
  int InkInRow(int y, int from, int to) const {
    int ink = 0;
    for (int x = from; x <= to; ++x) ink += At(x, y) != GetSysColor(COLOR_BTNFACE);
    return ink;
  }
  bool operator==(const OnScreen& other) const { return pixels_ == other.pixels_; }

 private:
  RECT area_{};
  std::vector<COLORREF> pixels_;
};

// ---------------------------------------------------------------- the window as laid out

TEST_F(NewUserWindow, IsAToolWindowOfNativeControlsInTheLayoutFont) {
  EXPECT_EQ(WindowText(window_), "New User");
  RECT outer{};
  GetWindowRect(window_, &outer);
  EXPECT_EQ(outer.left, 223);
  EXPECT_EQ(outer.top, 126);
  EXPECT_TRUE(GetWindowLongA(window_, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);

  const struct {
    HWND control;
    const char* class_name;
    const char* text;
  } controls[] = {
      {Edit(1), "Edit", "Program 1"},
      {Edit(2), "Edit", "Program 2"},
      {Edit(3), "Edit", "Program 3"},
      {Edit(4), "Edit", "Program 4"},
      {Edit(5), "Edit", "Program 5"},
      {CountField(), "Edit", "5"},
      {Label(), "Static", "Number of Programs"},
      {OkButton(), "Button", "OK"},
      {CancelButton(), "Button", "Cancel"},
  };
  for (const auto& c : controls) {
    ASSERT_NE(c.control, nullptr) << c.text;
    char class_name[32] = {};
    GetClassNameA(c.control, class_name, sizeof class_name);
    EXPECT_STRCASEEQ(class_name, c.class_name) << c.text;
    EXPECT_EQ(WindowText(c.control), c.text);
    EXPECT_TRUE(IsWindowEnabled(c.control)) << c.text;

    LOGFONTA font{};
    auto handle = reinterpret_cast<HFONT>(SendMessageA(c.control, WM_GETFONT, 0, 0));
    ASSERT_NE(handle, nullptr) << c.text;
    GetObjectA(handle, sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -11) << c.text;
    EXPECT_STREQ(font.lfFaceName, "MS Sans Serif") << c.text;
  }
  for (HWND button : {OkButton(), CancelButton()}) {
    EXPECT_EQ(GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  }

  char class_name[32] = {};
  GetClassNameA(StepButtonsWindow(), class_name, sizeof class_name);
  EXPECT_STREQ(class_name, StepButtons::kClassName);
}

TEST_F(NewUserWindow, FirstActivationGivesEdit1TheFocusWithItsWholeTextSelected) {
  EXPECT_EQ(GetActiveWindow(), window_);
  EXPECT_EQ(GetFocus(), Edit(1));
  EXPECT_EQ(Selection(Edit(1)), std::make_pair(DWORD{0}, DWORD{9}));
}

// ---------------------------------------------------------------- assistive technology

/// What MSAA (oleacc) gives assistive technology for a window or control,
/// as a screen reader reads it back.
struct SeenByMsaa {
  std::string name = "<none>";
  long role = 0;
  std::string value = "<none>";
};

std::string Narrow(BSTR text) {
  char narrow[256] = {};
  WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
  SysFreeString(text);
  return narrow;
}

SeenByMsaa Msaa(HWND window) {
  SeenByMsaa seen;
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&accessible)))) {
    return seen;
  }
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  if (accessible->get_accName(self, &text) == S_OK && text != nullptr) seen.name = Narrow(text);
  text = nullptr;
  if (accessible->get_accValue(self, &text) == S_OK && text != nullptr) seen.value = Narrow(text);
  VARIANT role{};
  if (accessible->get_accRole(self, &role) == S_OK && role.vt == VT_I4) seen.role = role.lVal;
  accessible->Release();
  return seen;
}

// The names MSAA gives natively: a window's caption, a button's or label's
// text, and for an edit box the static text just before it in the Z order
// (the count field's label, and hidden ones for the edit boxes). Roles only
// where wine gives those of Windows: wine calls every window, label and
// owner-drawn button a client area.
TEST_F(NewUserWindow, MsaaNamesEveryControlAsAScreenReaderReadsIt) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  const struct {
    HWND control;
    const char* name;
    long role;  // 0: not compared
    const char* value;
  } kSeen[] = {
      {window_, "New User", 0, "<none>"},
      {Edit(1), "Command of program 1", ROLE_SYSTEM_TEXT, "Program 1"},
      {Edit(2), "Command of program 2", ROLE_SYSTEM_TEXT, "Program 2"},
      {Edit(3), "Command of program 3", ROLE_SYSTEM_TEXT, "Program 3"},
      {Edit(4), "Command of program 4", ROLE_SYSTEM_TEXT, "Program 4"},
      {Edit(5), "Command of program 5", ROLE_SYSTEM_TEXT, "Program 5"},
      {CountField(), "Number of Programs", ROLE_SYSTEM_TEXT, "5"},
      {Label(), "Number of Programs", 0, "<none>"},
      {OkButton(), "OK", 0, "<none>"},
      {CancelButton(), "Cancel", 0, "<none>"},
  };
  for (const auto& expected : kSeen) {
    SeenByMsaa seen = Msaa(expected.control);
    EXPECT_EQ(seen.name, expected.name);
    if (expected.role != 0) {
      EXPECT_EQ(seen.role, expected.role) << expected.name;
    }
    EXPECT_EQ(seen.value, expected.value) << expected.name;
  }
  CoUninitialize();
}

// ---------------------------------------------------------------- keys and focus

TEST_F(NewUserWindow, TabAndShiftTabRunThroughTheTabOrderAndWrapAround) {
  const std::vector<HWND> forward = {Edit(2),      Edit(3),    Edit(4),        Edit(5),
                                     CountField(), OkButton(), CancelButton(), Edit(1)};
  for (HWND expected : forward) {
    EXPECT_FALSE(Press(VK_TAB));
    EXPECT_EQ(GetFocus(), expected);
  }
  EXPECT_EQ(Selection(Edit(1)), std::make_pair(DWORD{0}, DWORD{9}));

  HeldKey shift(VK_SHIFT, true);
  for (auto it = forward.rbegin() + 1; it != forward.rend(); ++it) {
    EXPECT_FALSE(Press(VK_TAB));
    EXPECT_EQ(GetFocus(), *it);
  }
  EXPECT_FALSE(Press(VK_TAB));
  EXPECT_EQ(GetFocus(), Edit(1));
}

TEST_F(NewUserWindow, CountFieldTakesDigitsStepsWithArrowsAndSetsTheEditBoxes) {
  frmNewUser->SpinEdit1->SetFocus();
  RunWaitingTurns(counting_);
  ASSERT_EQ(GetFocus(), CountField());
  EXPECT_EQ(Selection(CountField()), std::make_pair(DWORD{0}, DWORD{1}));

  Type("3");  // replaces the selected "5"
  EXPECT_EQ(WindowText(CountField()), "3");
  EXPECT_EQ(EditsEnabled(), (std::vector<bool>{true, true, true, false, false}));
  EXPECT_EQ(WindowText(Edit(4)), "Program 4");  // disabled, text kept

  Type("a ");  // rejected, each with a beep
  EXPECT_EQ(WindowText(CountField()), "3");
  EXPECT_EQ(counting_.beeps(), 2);

  Press(VK_UP);
  EXPECT_EQ(WindowText(CountField()), "4");
  EXPECT_EQ(EditsEnabled(), (std::vector<bool>{true, true, true, true, false}));
  for (int i = 0; i < 5; ++i) Press(VK_DOWN);
  EXPECT_EQ(WindowText(CountField()), "1");
  EXPECT_EQ(EditsEnabled(), (std::vector<bool>{true, false, false, false, false}));

  // Disabled boxes are left out of the tab order.
  HeldKey shift(VK_SHIFT, true);
  Press(VK_TAB);
  EXPECT_EQ(GetFocus(), Edit(1));
}

TEST_F(NewUserWindow, EnterAndEscStayWithTheCountField) {
  frmNewUser->SpinEdit1->SetFocus();
  RunWaitingTurns(counting_);

  EXPECT_FALSE(Press(VK_RETURN));  // rejected with a beep, no click
  EXPECT_EQ(counting_.beeps(), 1);
  EXPECT_FALSE(Press(VK_ESCAPE));  // changes nothing
  EXPECT_EQ(counting_.beeps(), 1);

  EXPECT_EQ(WindowText(CountField()), "5");
  EXPECT_EQ(GetFocus(), CountField());
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_EQ(counting_.quit_requests(), 0);
  EXPECT_FALSE(FileExists(settings_path_));
}

TEST_F(NewUserWindow, LeavingTheCountFieldPullsTheCountIntoRange) {
  frmNewUser->SpinEdit1->SetFocus();
  RunWaitingTurns(counting_);
  Type("9");
  EXPECT_FALSE(Press(VK_TAB));
  EXPECT_EQ(GetFocus(), OkButton());
  EXPECT_EQ(WindowText(CountField()), "5");
}

// ---------------------------------------------------------------- step buttons

class NewUserWindowStepButtons : public NewUserWindow {
 protected:
  void SetUp() override {
    NewUserWindow::SetUp();
    frmNewUser->SpinEdit1->SetText("2");
    RECT client{};
    GetClientRect(StepButtonsWindow(), &client);
    up_ = MAKELPARAM(client.right / 2, 1);
    down_ = MAKELPARAM(client.right / 2, client.bottom - 2);
  }
  // The mouse at the buttons, synchronously: no loop turn comes between.
  void Mouse(UINT message, LPARAM where) {
    SendMessageA(StepButtonsWindow(), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, where);
  }
  void RepeatTick() { SendMessageA(StepButtonsWindow(), WM_TIMER, StepButtons::kRepeatTimer, 0); }
  LPARAM up_ = 0;
  LPARAM down_ = 0;
  const LPARAM outside_ = MAKELPARAM(-20, -20);
};

TEST_F(NewUserWindowStepButtons, PressMovesTheFocusToTheFieldAndReleaseOverTheButtonSteps) {
  ASSERT_EQ(GetFocus(), Edit(1));
  Mouse(WM_LBUTTONDOWN, up_);
  EXPECT_EQ(GetFocus(), CountField());
  EXPECT_EQ(WindowText(CountField()), "2");  // no step before the release
  Mouse(WM_LBUTTONUP, up_);
  EXPECT_EQ(WindowText(CountField()), "3");

  Mouse(WM_LBUTTONDOWN, down_);
  Mouse(WM_LBUTTONUP, down_);
  EXPECT_EQ(WindowText(CountField()), "2");
  EXPECT_EQ(EditsEnabled(), (std::vector<bool>{true, true, false, false, false}));
  RunWaitingTurns(counting_);
  EXPECT_EQ(WindowText(CountField()), "2");
}

TEST_F(NewUserWindowStepButtons, HeldButtonRepeatsWhileThePointerStaysOnIt) {
  Mouse(WM_LBUTTONDOWN, down_);
  RepeatTick();
  EXPECT_EQ(WindowText(CountField()), "1");
  Mouse(WM_LBUTTONUP, down_);
  EXPECT_EQ(WindowText(CountField()), "1");  // pulled into range

  Mouse(WM_LBUTTONDOWN, up_);
  RepeatTick();
  RepeatTick();
  EXPECT_EQ(WindowText(CountField()), "3");
  Mouse(WM_MOUSEMOVE, outside_);
  RepeatTick();  // off the button: no step
  EXPECT_EQ(WindowText(CountField()), "3");
  Mouse(WM_LBUTTONUP, outside_);  // released elsewhere: no step
  EXPECT_EQ(WindowText(CountField()), "3");

  RepeatTick();  // a tick after the release
  RunWaitingTurns(counting_);
  EXPECT_EQ(WindowText(CountField()), "3");
}

// Pressed, a step button is drawn pushed, on screen as soon as the press
// has been handled, and pushed no more once the pointer leaves it; the
// release draws it as before.
TEST_F(NewUserWindowStepButtons, APressedButtonIsDrawnPushedUntilReleasedOrLeft) {
  OnScreen before(StepButtonsWindow());
  Mouse(WM_LBUTTONDOWN, up_);
  RunWaitingTurns(counting_);
  OnScreen pressed(StepButtonsWindow(), false);
  EXPECT_FALSE(pressed == before) << "the up button is drawn pushed";
  Mouse(WM_MOUSEMOVE, outside_);
  RunWaitingTurns(counting_);
  EXPECT_TRUE(OnScreen(StepButtonsWindow(), false) == before) << "off the button: not pushed";
  Mouse(WM_MOUSEMOVE, up_);
  RunWaitingTurns(counting_);
  EXPECT_TRUE(OnScreen(StepButtonsWindow(), false) == pressed) << "back on it: pushed again";
  Mouse(WM_LBUTTONUP, up_);
  RunWaitingTurns(counting_);
  EXPECT_TRUE(OnScreen(StepButtonsWindow(), false) == before) << "released";

  // Pressing the down button leaves the up one as it was, and the other way round.
  RECT client{};
  GetClientRect(StepButtonsWindow(), &client);
  auto same_half = [&](const OnScreen& a, const OnScreen& b, bool upper) {
    for (int y = upper ? 0 : client.bottom / 2; y < (upper ? client.bottom / 2 : client.bottom);
         ++y) {
      for (int x = 0; x < client.right; ++x) {
        if (a.At(x, y) != b.At(x, y)) return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(same_half(pressed, before, false)) << "the up press leaves the down button";
  Mouse(WM_LBUTTONDOWN, down_);
  RunWaitingTurns(counting_);
  OnScreen down_pressed(StepButtonsWindow(), false);
  EXPECT_TRUE(same_half(down_pressed, before, true)) << "the down press leaves the up button";
  EXPECT_FALSE(same_half(down_pressed, before, false)) << "the down button is drawn pushed";
  Mouse(WM_LBUTTONUP, down_);
}

// The step buttons as the screen shows them, while the focus comes into the
// count field and goes again, by keys, by the core and by the mouse.
TEST_F(NewUserWindowStepButtons, StayDrawnWhileTheFocusEntersAndLeavesTheField) {
  OnScreen before(StepButtonsWindow());
  const struct {
    const char* move;
    std::function<void()> make;
  } kMoves[] = {
      {"Tab into the field",
       [&] {
         for (int i = 0; i < 5; ++i) Press(VK_TAB);
       }},
      {"typing in the field", [&] { Type("3"); }},
      {"Tab out of it", [&] { Press(VK_TAB); }},
      {"Shift+Tab into it",
       [&] {
         HeldKey shift(VK_SHIFT, true);
         Press(VK_TAB);
       }},
      {"Shift+Tab out of it",
       [&] {
         HeldKey shift(VK_SHIFT, true);
         Press(VK_TAB);
       }},
      {"the core's move into it", [&] { frmNewUser->SpinEdit1->SetFocus(); }},
      {"a click into Edit2",
       [&] {
         PostMessageA(Edit(2), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
         PostMessageA(Edit(2), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
       }},
      {"a click into the field",
       [&] {
         PostMessageA(CountField(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
         PostMessageA(CountField(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
       }},
  };
  for (const auto& move : kMoves) {
    move.make();
    RunWaitingTurns(counting_);
    // Only what the screen holds, without asking the window to draw again.
    EXPECT_TRUE(OnScreen(StepButtonsWindow(), false) == before) << "after " << move.move;
  }
}

// ---------------------------------------------------------------- glyph buttons

// Draws a button into a bitmap of its own through the window's WM_DRAWITEM.
class DrawnButton {
 public:
  DrawnButton(HWND window, HWND button, bool disabled) {
    RECT area{};
    GetClientRect(button, &area);
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, area.right, area.bottom);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = disabled ? ODS_DISABLED : 0;
    item.hwndItem = button;
    item.hDC = dc_;
    item.rcItem = area;
    SendMessageA(window, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
  }
  ~DrawnButton() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  COLORREF Pixel(int x, int y) const { return GetPixel(dc_, x, y); }
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

TEST_F(NewUserWindow, OkButtonDrawsItsGlyphLeftOfTheCaptionCentredAndGreyedWhenDisabled) {
  RECT area{};
  GetClientRect(OkButton(), &area);
  // The default button's frame takes one pixel on each side.
  InflateRect(&area, -1, -1);
  HDC screen = GetDC(nullptr);
  HDC measure = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old_font =
      SelectObject(measure, reinterpret_cast<HFONT>(SendMessageA(OkButton(), WM_GETFONT, 0, 0)));
  SIZE caption{};
  GetTextExtentPoint32A(measure, "OK", 2, &caption);
  SelectObject(measure, old_font);
  DeleteDC(measure);
  int glyph_x =
      area.left + (area.right - area.left - (18 + BitBtnControl::kGlyphSpacing + caption.cx)) / 2;
  int glyph_y = (area.top + area.bottom) / 2 - 9;

  // In the check mark: light green inside, dark green at its edge; the
  // glyph's corner is transparent.
  DrawnButton normal(window_, OkButton(), false);
  EXPECT_EQ(normal.Pixel(glyph_x + 7, glyph_y + 13), RGB(0, 255, 0));
  EXPECT_EQ(normal.Pixel(glyph_x + 6, glyph_y + 13), RGB(0, 128, 0));
  EXPECT_EQ(normal.Pixel(glyph_x, glyph_y), GetSysColor(COLOR_BTNFACE));

  DrawnButton disabled(window_, OkButton(), true);
  EXPECT_EQ(disabled.Pixel(glyph_x + 7, glyph_y + 13), RGB(128, 128, 128));
  EXPECT_EQ(disabled.Pixel(glyph_x, glyph_y), GetSysColor(COLOR_BTNFACE));

  // The caption, right of the glyph: in the text colour, and disabled in
  // the greyed look, with no pixel of the text colour left.
  auto caption_pixels = [&](const DrawnButton& drawn, int system_colour) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = glyph_x + 18 + BitBtnControl::kGlyphSpacing; x < area.right - 4; ++x) {
        count += drawn.Pixel(x, y) == GetSysColor(system_colour);
      }
    }
    return count;
  };
  EXPECT_GT(caption_pixels(normal, COLOR_BTNTEXT), 5);
  EXPECT_EQ(caption_pixels(disabled, COLOR_BTNTEXT), 0) << "the disabled caption is greyed";
  EXPECT_GT(caption_pixels(disabled, COLOR_BTNSHADOW), 5);
}

// ---------------------------------------------------------------- focus marks and the default look

// The default look is a black frame around the button; the focus mark a
// dotted rectangle 4 pixels inside its edge, whose top row left of the
// glyph is button face without it.
bool HasDefaultLook(HWND button) { return OnScreen(button).At(0, 0) == RGB(0, 0, 0); }
bool ShowsFocusMark(HWND button) { return OnScreen(button).InkInRow(4, 6, 40) > 5; }

TEST_F(NewUserWindow, TheFocusedButtonShowsItsFocusMarkAndTheDefaultLookElseOkHasTheLook) {
  EXPECT_TRUE(HasDefaultLook(OkButton())) << "as the window opens";
  EXPECT_FALSE(HasDefaultLook(CancelButton()));
  const struct {
    const char* move;
    std::function<void()> make;
    HWND focused;  // the button with the focus, nullptr for none
  } kMoves[] = {
      {"Tab to OK",
       [&] {
         for (int i = 0; i < 6; ++i) Press(VK_TAB);
       },
       OkButton()},
      {"Tab to Cancel", [&] { Press(VK_TAB); }, CancelButton()},
      {"Shift+Tab to OK",
       [&] {
         HeldKey shift(VK_SHIFT, true);
         Press(VK_TAB);
       },
       OkButton()},
      {"the core's move to Edit3", [&] { frmNewUser->Edit3->SetFocus(); }, nullptr},
      {"the core's move to Cancel", [&] { frmNewUser->BitBtn2->SetFocus(); }, CancelButton()},
      {"a click into Edit2",
       [&] {
         PostMessageA(Edit(2), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
         PostMessageA(Edit(2), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
       },
       nullptr},
  };
  for (const auto& move : kMoves) {
    move.make();
    RunWaitingTurns(counting_);
    HWND expected_focus = move.focused != nullptr ? move.focused : GetFocus();
    ASSERT_EQ(GetFocus(), expected_focus) << move.move;
    HWND looks_default = move.focused != nullptr ? move.focused : OkButton();
    for (HWND button : {OkButton(), CancelButton()}) {
      const char* name = button == OkButton() ? "OK" : "Cancel";
      // What the move itself left on screen, before any redraw of the test's:
      // the button whose look changed has been drawn again.
      OnScreen as_left(button, /*redraw=*/false);
      EXPECT_TRUE(as_left == OnScreen(button)) << move.move << ": " << name << " not redrawn";
      EXPECT_EQ(HasDefaultLook(button), button == looks_default) << move.move << ": " << name;
      EXPECT_EQ(ShowsFocusMark(button), button == move.focused) << move.move << ": " << name;
    }
  }
}

// ---------------------------------------------------------------- confirm and cancel

TEST_F(NewUserWindow, EnterInAnEditBoxConfirmsWritesTheSettingsAndEndsAfterTheClosingMessage) {
  MessageBoxAnswerer answerer(IDCANCEL);  // the answer is not looked at
  Press(VK_TAB);
  Press(VK_TAB);
  ASSERT_EQ(GetFocus(), Edit(3));

  EXPECT_TRUE(Press(VK_RETURN));

  ASSERT_EQ(answerer.boxes().size(), 1u);
  const ShownMessageBox& box = answerer.boxes()[0];
  EXPECT_EQ(box.owner, backend_.ApplicationWindowHandle());
  EXPECT_EQ(box.caption, "Tolvane loader");
  EXPECT_EQ(box.text, kClosingText);
  EXPECT_TRUE(box.has_ok);
  EXPECT_TRUE(box.has_cancel);
  EXPECT_EQ(box.icon, nullptr);

  EXPECT_EQ(ProfileValue(settings_path_, "First", "First"), "No");
  EXPECT_EQ(ProfileValue(settings_path_, "Next", "Program"), "0");
  EXPECT_EQ(ProfileValue(settings_path_, "Programs", "Total"), "4");
  for (int slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(ProfileValue(settings_path_, "Programs", std::to_string(slot).c_str()),
              "Program " + std::to_string(slot + 1));
  }
  EXPECT_TRUE(IsWindowVisible(window_));  // until the application ends
}

/// Puts `text` on the clipboard, as another program's copy would.
bool PutOnClipboard(HWND owner, const std::string& text) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (memory == nullptr) return false;
  memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
  GlobalUnlock(memory);
  if (!OpenClipboard(owner)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  bool put = SetClipboardData(CF_TEXT, memory) != nullptr;
  CloseClipboard();
  if (!put) GlobalFree(memory);
  return put;
}

TEST_F(NewUserWindow, ABoxTakesAPastedCommandOfAnyLengthAndOkWritesItWhole) {
  const std::string command = "C:\\Tools\\" + std::string(40000, 'x');
  ASSERT_TRUE(PutOnClipboard(window_, command));
  ASSERT_EQ(GetFocus(), Edit(1));
  Type("\x16");  // Ctrl+V: replaces the selected text
  EXPECT_EQ(frmNewUser->Edit1->Text().size(), command.size()) << "the box holds the whole command";

  MessageBoxAnswerer answerer;
  PostMessageA(OkButton(), BM_CLICK, 0, 0);
  EXPECT_TRUE(RunWaitingTurns(counting_));
  EXPECT_NE(TempDir::ReadFile(settings_path_).find("0=" + command + "\r\n"), std::string::npos)
      << "the settings file holds the whole command";
}

TEST_F(NewUserWindow, SpaceOnOkWritesOnlyTheSlotsOfTheCount) {
  MessageBoxAnswerer answerer;
  SendMessageA(Edit(1), EM_SETSEL, 0, -1);
  Type("notepad.exe");
  frmNewUser->SpinEdit1->SetFocus();
  RunWaitingTurns(counting_);
  Type("3");
  Press(VK_TAB);
  ASSERT_EQ(GetFocus(), OkButton());

  EXPECT_TRUE(Press(VK_SPACE));

  EXPECT_EQ(answerer.boxes().size(), 1u);
  EXPECT_EQ(ProfileValue(settings_path_, "Programs", "Total"), "2");
  EXPECT_EQ(ProfileValue(settings_path_, "Programs", "0"), "notepad.exe");
  EXPECT_EQ(ProfileValue(settings_path_, "Programs", "1"), "Program 2");
  EXPECT_EQ(ProfileValue(settings_path_, "Programs", "2"), "Program 3");
  EXPECT_EQ(ProfileValue(settings_path_, "Programs", "3"), "<missing>");
}

TEST_F(NewUserWindow, EscInAnEditBoxOrClickingCancelEndsWithNothingWritten) {
  EXPECT_TRUE(Press(VK_ESCAPE));
  EXPECT_EQ(counting_.quit_requests(), 1);

  PostMessageA(CancelButton(), BM_CLICK, 0, 0);
  EXPECT_TRUE(RunWaitingTurns(counting_));
  EXPECT_EQ(counting_.quit_requests(), 2);

  EXPECT_FALSE(FileExists(settings_path_));
  EXPECT_TRUE(IsWindowVisible(window_));
}

TEST_F(NewUserWindow, AWriteErrorIsShownAndLeavesTheWindowOpen) {
  settings_path_ = folder_.File("missing") + "\\tolvane-loader.ini";
  MessageBoxAnswerer answerer;

  PostMessageA(OkButton(), BM_CLICK, 0, 0);
  EXPECT_FALSE(RunWaitingTurns(counting_));

  ASSERT_EQ(answerer.boxes().size(), 1u);  // the error box, no closing message
  const ShownMessageBox& box = answerer.boxes()[0];
  EXPECT_EQ(box.owner, backend_.ApplicationWindowHandle());
  EXPECT_EQ(box.caption, "Tolvane Loader");
  EXPECT_EQ(box.text, "Unable to write to " + settings_path_ + ".");
  EXPECT_EQ(box.icon, LoadIconA(nullptr, IDI_HAND));
  EXPECT_EQ(counting_.quit_requests(), 0);
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_TRUE(IsWindowEnabled(window_));
  EXPECT_EQ(GetFocus(), OkButton());

  // The user may cancel now.
  PostMessageA(CancelButton(), BM_CLICK, 0, 0);
  EXPECT_TRUE(RunWaitingTurns(counting_));
}

}  // namespace
