// The application shell on the Win32 back end, in this process: the
// application window and its taskbar entry, ownership of the windows, the
// main-window rule with its close and minimise rules, the quit request and
// the message loop, and the error boxes.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/exceptions.h"
#include "toolkit/application.h"
#include "toolkit/testing/test_form.h"
#include "toolkit/win32/form_window.h"
#include "toolkit/win32/testing/win32_test_support.h"

namespace {

// The body goes between the caption and the closing end, so it has to finish with a line break.
// With the name frmA and the body "  Left = 8\n" the lines are: form frmA: TTestForm, Caption =
// "frmA", Left = 8, end.
std::string FormLayout(const std::string& name, const std::string& body) {
  return "form " + name + ": TTestForm\n  Caption = \"" + name + "\"\n" + body + "end\n";
}

// A sizeable window on screen from its creation.
std::string PlainLayout(const std::string& name, const std::string& extra = "") {
  // The extra text follows the window's own properties, so it can hold further properties or whole
  // controls. The ownership test checks these four numbers as the window's outer rectangle.
  return FormLayout(
      name, "  Left = 150\n  Top = 120\n  Width = 300\n  Height = 120\n  Visible = True\n" + extra);
}

class Win32Shell : public ::testing::Test {
 protected:
  HWND AppWindow() const { return backend_.ApplicationWindowHandle(); }
  static HWND HandleOf(const TForm& form) { return FormWindow::HandleOf(form.Peer()); }

  TestForm* MakeForm(TestForm*& reference, TestForm::Setup setup) {
    // CreateForm gets the caller's own pointer, not a copy: it is filled in here, and the quit
    // test finds it null again once the form is destroyed.
    app_.CreateForm(reference, std::move(setup));
    return reference;
  }

  // The order of these members matters: counting_ refers to backend_, and app_ is given counting_,
  // so each is made after what it uses and destroyed before it.
  Win32Backend backend_{GetModuleHandleA(nullptr)};
  CountingBackend counting_{backend_};
  TApplication app_{counting_};
};

// ---------------------------------------------------------------- application window

TEST_F(Win32Shell, ApplicationWindowHoldsTheTitleUpTo255Characters) {
  const struct {
    std::string title;
    std::string read_back;
  } cases[] = {
      {"Tolvane Loader", "Tolvane Loader"},
      {"", ""},
      {std::string(255, 'x'), std::string(255, 'x')},
      {std::string(300, 'y'), std::string(255, 'y')},  // the rest is cut off
  };
  for (const auto& c : cases) {
    app_.SetTitle(c.title);
    EXPECT_EQ(app_.Title(), c.read_back);
    EXPECT_EQ(WindowText(AppWindow()).substr(0, 255), c.read_back);
  }
}

TEST_F(Win32Shell, ApplicationWindowIsAnUnownedFramelessWindowWithIconAndTaskbarMenu) {
  RECT area{};
  GetWindowRect(AppWindow(), &area);
  EXPECT_EQ(area.right - area.left, 0);
  EXPECT_EQ(area.bottom - area.top, 0);
  EXPECT_TRUE(GetWindowLongA(AppWindow(), GWL_STYLE) & WS_POPUP);
  EXPECT_EQ(GetWindow(AppWindow(), GW_OWNER), nullptr);
  // The taskbar gives an entry to a visible window that has no owner and is no tool window, so
  // this check and the one for the owner belong together.
  EXPECT_FALSE(GetWindowLongA(AppWindow(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);

  // The icon comes from this test program's own resources. The assert keeps two missing icons from
  // comparing equal; LoadIconA hands out one shared handle for the same icon, so handles can be
  // compared.
  HICON main_icon = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
  ASSERT_NE(main_icon, nullptr);
  EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrA(AppWindow(), GCLP_HICON)), main_icon);

  // FALSE asks for the window's menu as it stands; TRUE would put the system's default menu back.
  // GetMenuState answers -1 for a command the menu does not have.
  HMENU menu = GetSystemMenu(AppWindow(), FALSE);
  ASSERT_NE(menu, nullptr);
  for (UINT offered : {SC_RESTORE, SC_MINIMIZE, SC_CLOSE}) {
    EXPECT_NE(GetMenuState(menu, offered, MF_BYCOMMAND), static_cast<UINT>(-1)) << offered;
  }
  for (UINT left_out : {SC_MOVE, SC_SIZE, SC_MAXIMIZE}) {
    EXPECT_EQ(GetMenuState(menu, left_out, MF_BYCOMMAND), static_cast<UINT>(-1)) << left_out;
  }

  // Whatever shows it, it takes no size.
  for (int show : {SW_SHOWMAXIMIZED, SW_SHOWNORMAL}) {
    ShowWindow(AppWindow(), show);
    GetWindowRect(AppWindow(), &area);
    EXPECT_EQ(area.right - area.left, 0) << show;
    EXPECT_EQ(area.bottom - area.top, 0) << show;
  }
}

TEST_F(Win32Shell, WindowsAreOwnedByTheApplicationWindowWhichCarriesTheOneTaskbarEntry) {
  TestForm* plain = nullptr;
  TestForm* tool = nullptr;
  MakeForm(plain, {PlainLayout("frmPlain")});
  MakeForm(tool, {FormLayout("frmTool",
                             "  Left = 223\n  Top = 126\n  ClientWidth = 319\n"
                             "  ClientHeight = 212\n  BorderStyle = bsToolWindow\n"
                             "  Visible = True\n")});
  for (HWND window : {HandleOf(*plain), HandleOf(*tool)}) {
    EXPECT_EQ(GetWindow(window, GW_OWNER), AppWindow());
    // An owned window gets a taskbar entry of its own only when it carries WS_EX_APPWINDOW.
    EXPECT_FALSE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  }
  EXPECT_TRUE(IsWindowVisible(AppWindow()));

  // The layout's size: outer for the plain window, client area for the tool window.
  RECT outer{};
  GetWindowRect(HandleOf(*plain), &outer);
  EXPECT_EQ(outer.left, 150);
  EXPECT_EQ(outer.top, 120);
  EXPECT_EQ(outer.right - outer.left, 300);
  EXPECT_EQ(outer.bottom - outer.top, 120);
  // The normal frame: sizeable, with the system menu, minimise and maximise boxes.
  EXPECT_EQ(GetWindowLongA(HandleOf(*plain), GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  EXPECT_FALSE(GetWindowLongA(HandleOf(*plain), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);

  HWND tool_window = HandleOf(*tool);
  LONG style = GetWindowLongA(tool_window, GWL_STYLE);
  EXPECT_TRUE(GetWindowLongA(tool_window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  // Left and Top place the outer frame here too, although the size in this layout is the client
  // area's. A client rectangle starts at 0, 0, so its right and bottom are the width 319 and the
  // height 212.
  GetWindowRect(tool_window, &outer);
  EXPECT_EQ(outer.left, 223);
  EXPECT_EQ(outer.top, 126);
  RECT client{};
  GetClientRect(tool_window, &client);
  EXPECT_EQ(client.right, 319);
  EXPECT_EQ(client.bottom, 212);

  // No window on screen, no taskbar entry.
  plain->Hide();
  tool->Hide();
  EXPECT_FALSE(IsWindowVisible(AppWindow()));
}

// ---------------------------------------------------------------- main window, closing

// A window whose creation handler makes a second window: the second one
// completes its creation first and becomes the main window.
class Win32ShellWithTwoWindows : public Win32Shell {
 protected:
  void SetUp() override {
    MakeForm(outer_, {PlainLayout("frmOuter", "  OnCreate = MakeInner\n"),
                      {{"MakeInner", [this] { MakeForm(inner_, {PlainLayout("frmInner")}); }}}});
    // A fatal failure in SetUp keeps the test body from running, so the tests can use both windows
    // unchecked and count on frmInner being the main one.
    ASSERT_NE(inner_, nullptr);
    ASSERT_EQ(app_.MainForm(), inner_);
  }
  TestForm* outer_ = nullptr;
  TestForm* inner_ = nullptr;
};

struct CloseRoute {
  const char* name;
  void (*post)(HWND window, HWND app_window);
};

const CloseRoute kCloseRoutes[] = {
    {"close box", [](HWND window, HWND) { PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    {"Alt+F4",
     [](HWND window, HWND) {
       PostMessageA(window, WM_SYSKEYDOWN, VK_F4, 1 | (KF_ALTDOWN << 16));
       PostMessageA(window, WM_SYSKEYUP, VK_F4, 1 | (KF_ALTDOWN << 16) | (3u << 30));
     }},
};

TEST_F(Win32ShellWithTwoWindows, ClosingTheMainWindowIssuesTheQuitRequestAndLeavesItOnScreen) {
  for (const CloseRoute& route : kCloseRoutes) {
    route.post(HandleOf(*inner_), AppWindow());
    // Taking WM_QUIT from the queue uses the request up, so the second route has to issue its own.
    // Nothing here calls Run, whose exit steps would destroy the windows.
    EXPECT_TRUE(RunWaitingTurns(counting_)) << route.name;
    EXPECT_TRUE(IsWindowVisible(HandleOf(*inner_))) << route.name;
    EXPECT_TRUE(IsWindowVisible(HandleOf(*outer_))) << route.name;
  }
}

TEST_F(Win32ShellWithTwoWindows, CloseOnTheTaskbarEntryClosesTheMainWindow) {
  PostMessageA(AppWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(RunWaitingTurns(counting_));
  EXPECT_EQ(counting_.quit_requests(), 1);
  EXPECT_TRUE(IsWindowVisible(HandleOf(*inner_)));
}

TEST_F(Win32ShellWithTwoWindows, ClosingAnotherWindowOnlyHidesIt) {
  for (const CloseRoute& route : kCloseRoutes) {
    // The route before has hidden frmOuter. Unless it is shown again, the check that it is hidden
    // would pass without the second route doing anything.
    ShowWindow(HandleOf(*outer_), SW_SHOW);
    route.post(HandleOf(*outer_), AppWindow());
    EXPECT_FALSE(RunWaitingTurns(counting_)) << route.name;
    EXPECT_FALSE(IsWindowVisible(HandleOf(*outer_))) << route.name;
    EXPECT_TRUE(IsWindow(HandleOf(*outer_))) << route.name;
  }
  EXPECT_EQ(counting_.quit_requests(), 0);
  EXPECT_TRUE(IsWindowVisible(HandleOf(*inner_)));
}

TEST_F(Win32ShellWithTwoWindows, MinimisingTheMainWindowMinimisesTheWholeApplication) {
  PostMessageA(HandleOf(*inner_), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  RunWaitingTurns(counting_);
  EXPECT_TRUE(IsIconic(AppWindow()));
  EXPECT_FALSE(IsWindowVisible(HandleOf(*inner_)));
  EXPECT_FALSE(IsWindowVisible(HandleOf(*outer_)));

  // Restore on the taskbar entry brings every window back.
  PostMessageA(AppWindow(), WM_SYSCOMMAND, SC_RESTORE, 0);
  RunWaitingTurns(counting_);
  EXPECT_FALSE(IsIconic(AppWindow()));
  EXPECT_TRUE(IsWindowVisible(HandleOf(*inner_)));
  EXPECT_TRUE(IsWindowVisible(HandleOf(*outer_)));
  // frmInner was hidden along with the application and not minimised itself, so it comes back at
  // its normal size.
  EXPECT_FALSE(IsIconic(HandleOf(*inner_)));
}

TEST_F(Win32ShellWithTwoWindows, MinimisingAnotherWindowMinimisesItAlone) {
  PostMessageA(HandleOf(*outer_), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  RunWaitingTurns(counting_);
  EXPECT_TRUE(IsIconic(HandleOf(*outer_)));
  EXPECT_FALSE(IsIconic(AppWindow()));
  EXPECT_TRUE(IsWindowVisible(HandleOf(*inner_)));
}

// ---------------------------------------------------------------- quit request and loop

TEST_F(Win32ShellWithTwoWindows, QuitRequestBeforeTheLoopEndsItAfterTheMessagesBefore) {
  PostMessageA(HandleOf(*outer_), WM_SYSCOMMAND, SC_CLOSE, 0);
  // PostQuitMessage sets a flag of the thread, which turns into WM_QUIT once no posted message is
  // waiting. The close posted above is therefore still handled first, and a second request while
  // the flag is set adds nothing.
  app_.QuitRequest();
  app_.QuitRequest();  // the same as once

  app_.Run();  // returns without any input

  EXPECT_TRUE(app_.Terminated());
  EXPECT_EQ(outer_, nullptr);  // the exit steps destroyed both windows
  EXPECT_EQ(inner_, nullptr);
  MSG left;
  // A WM_QUIT left over would end the message loop of a later test in the same thread.
  EXPECT_FALSE(PeekMessageA(&left, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

// ---------------------------------------------------------------- error boxes

class Win32ShellErrorBox : public Win32Shell {
 protected:
  void SetUp() override {
    app_.SetTitle("Tolvane Loader");
    MakeForm(other_, {PlainLayout("frmOther")});
    // The button covers 8 to 108 across and 8 to 33 down, so the point (10, 10) used to find it
    // below lies inside.
    std::string button =
        "  control Failing: TBitBtn\n    Left = 8\n    Top = 8\n    Width = 100\n"
        "    Height = 25\n    Caption = \"Go\"\n    OnClick = Fail\n  end\n";
    MakeForm(form_, {PlainLayout("frmFailing", button),
                     {{"Fail", [this] { throw EIniFileException(message_); }}}});
    button_ = ChildAt(HandleOf(*form_), 10, 10);
    ASSERT_NE(button_, nullptr);
  }

  std::string message_ = "Unable to write to C:\\Tools\\loader.ini";
  TestForm* other_ = nullptr;
  TestForm* form_ = nullptr;
  HWND button_ = nullptr;
};

TEST_F(Win32ShellErrorBox, AnErrorInAHandlerIsShownOwnedByTheApplicationWindowAndTheLoopGoesOn) {
  std::vector<bool> enabled_while_up;
  MessageBoxAnswerer answerer(IDOK, [&](HWND) {
    // This has to be asked while the box is up, since the windows are enabled again afterwards.
    // The vector starts empty, so the comparison also fails if the callback did not run.
    enabled_while_up = {IsWindowEnabled(HandleOf(*form_)) != FALSE,
                        IsWindowEnabled(HandleOf(*other_)) != FALSE};
  });

  // Posted, so that the handler fails inside a loop turn. The box is modal and holds that turn
  // until the answerer presses OK, so it is gone when RunWaitingTurns returns.
  PostMessageA(button_, BM_CLICK, 0, 0);
  EXPECT_FALSE(RunWaitingTurns(counting_));

  ASSERT_EQ(answerer.boxes().size(), 1u);
  // This refers into the answerer's vector, which may move when the second click adds a box, so it
  // must not be read after that.
  const ShownMessageBox& box = answerer.boxes()[0];
  EXPECT_EQ(box.owner, AppWindow());
  EXPECT_EQ(box.caption, "Tolvane Loader");
  // The box closes the message with a full stop: message_ ends in loader.ini, the text shown in
  // "loader.ini.".
  EXPECT_EQ(box.text, message_ + ".");
  EXPECT_TRUE(box.has_ok);
  EXPECT_FALSE(box.has_cancel);
  EXPECT_EQ(box.icon, LoadIconA(nullptr, IDI_HAND));

  EXPECT_EQ(enabled_while_up, (std::vector<bool>{false, false}));
  EXPECT_TRUE(IsWindowEnabled(HandleOf(*form_)));
  EXPECT_TRUE(IsWindowEnabled(HandleOf(*other_)));
  EXPECT_TRUE(IsWindowVisible(HandleOf(*form_)));
  EXPECT_EQ(GetActiveWindow(), HandleOf(*form_));
  EXPECT_EQ(GetFocus(), button_);
  EXPECT_EQ(counting_.quit_requests(), 0);

  // The loop goes on: the same click fails again, with a box of its own.
  PostMessageA(button_, BM_CLICK, 0, 0);
  RunWaitingTurns(counting_);
  // The answerer keeps the boxes from both clicks, so 2 means one more box and no third.
  EXPECT_EQ(answerer.boxes().size(), 2u);
}

TEST_F(Win32ShellErrorBox, LastResortBoxHasNoOwnerAndHoldsTheWholeTask) {
  // Starts as true, so that the check below also fails when the callback did not run.
  bool form_enabled_while_up = true;
  MessageBoxAnswerer answerer(
      IDOK, [&](HWND) { form_enabled_while_up = IsWindowEnabled(HandleOf(*form_)) != FALSE; });

  // With kNone, ShowMessageBox returns before the code that disables the windows one by one. Here
  // MB_TASKMODAL makes the system disable the thread's top-level windows while the box is up and
  // enable them again afterwards.
  backend_.ShowMessageBox(
      {"Exception EWindowingError in module tolvane-loader.exe at 00401000.\n"
       "No window.",
       "Application Error", BoxButtons::kOk, BoxIcon::kStop, BoxOwner::kNone});

  ASSERT_EQ(answerer.boxes().size(), 1u);
  const ShownMessageBox& box = answerer.boxes()[0];
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_EQ(box.caption, "Application Error");
  EXPECT_EQ(box.icon, LoadIconA(nullptr, IDI_HAND));
  EXPECT_TRUE(box.has_ok);
  EXPECT_FALSE(box.has_cancel);
  EXPECT_FALSE(form_enabled_while_up);
  EXPECT_TRUE(IsWindowEnabled(HandleOf(*form_)));
}

}  // namespace
