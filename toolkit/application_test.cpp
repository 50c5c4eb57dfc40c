/*
 * Drives TApplication with a fake back end whose log, message boxes, turn count and window states
 * show what the application asked for. Most tests create an outer form whose creation handler runs
 * test code, often creating an inner form as well, and then feed window events or queue callbacks
 * for the loop. Checks that must hold while the loop runs sit inside queued callbacks, because Run
 * destroys the windows before it returns.
 */
#include "toolkit/application.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/exceptions.h"
#include "toolkit/errors.h"
#include "toolkit/testing/fake_backend.h"
#include "toolkit/testing/test_form.h"

namespace {

using ::testing::ElementsAre;

// Pass `on_create` false for a form set up without handlers: a layout that names a handler the
// form lacks fails to load.
std::string Layout(const std::string& name, bool visible, bool on_create = true) {
  return "form " + name + ": TTestForm\n  Caption = \"" + name + "\"\n" +
         (visible ? "  Visible = True\n" : "") + (on_create ? "  OnCreate = FormCreate\n" : "") +
         "end\n";
}

class ApplicationTest : public ::testing::Test {
 protected:
  // Declared before the application, which keeps a reference to it and still hides and destroys
  // windows through it in its destructor.
  FakeBackend backend;
  TApplication application{backend};
  TestForm* outer = nullptr;
  TestForm* inner = nullptr;

  void CreateOuter(std::function<void()> on_create, bool visible = true) {
    application.CreateForm(outer, TestForm::Setup{Layout("frmOuter", visible),
                                                  {{"FormCreate", std::move(on_create)}}});
  }
  void CreateInnerAndShow() {
    application.CreateForm(inner, TestForm::Setup{Layout("frmInner", false, false)});
    inner->Show();
  }
};

TEST_F(ApplicationTest, CreationRunsTheHandlerBeforeShowingAndRegistersTheMainWindow) {
  bool reference_set_in_handler = false;
  CreateOuter([&] {
    // The reference is set before the layout is read, so the handler can already use it.
    reference_set_in_handler = outer != nullptr;
    EXPECT_FALSE(backend.Window("frmOuter").IsVisible());
  });
  EXPECT_TRUE(reference_set_in_handler);
  EXPECT_THAT(backend.log, ElementsAre("create frmOuter", "show frmOuter"));
  EXPECT_EQ(application.MainForm(), outer);
  EXPECT_EQ(backend.main_window, &backend.Window("frmOuter"));
}

TEST_F(ApplicationTest, AWindowCreatedInsideAnotherCreationBecomesTheMainWindow) {
  // The inner creation completes while the outer handler is still running, so the outer form finds
  // a main form already registered.
  CreateOuter([&] { CreateInnerAndShow(); });
  EXPECT_EQ(application.MainForm(), inner);
  EXPECT_EQ(backend.main_window, &backend.Window("frmInner"));
  // The outer window comes on screen after the inner one, in front of it.
  EXPECT_THAT(backend.log,
              ElementsAre("create frmOuter", "create frmInner", "show frmInner", "show frmOuter"));
}

TEST_F(ApplicationTest, ClosingTheMainWindowAsksToQuitAndClosingAnotherHidesIt) {
  // The inner form is the main one here, so closing the outer one only hides it.
  CreateOuter([&] { CreateInnerAndShow(); });
  backend.Window("frmOuter").events().CloseRequested();
  EXPECT_FALSE(backend.Window("frmOuter").IsVisible());
  EXPECT_EQ(backend.quit_posts, 0);

  backend.Window("frmInner").events().CloseRequested();
  EXPECT_TRUE(backend.Window("frmInner").IsVisible()) << "the main window stays on screen";
  EXPECT_EQ(backend.quit_posts, 1);
  // The quit posted by the close request is still waiting, and it ends this loop.
  application.Run();
  EXPECT_FALSE(backend.ran_dry);
}

TEST_F(ApplicationTest, AQuitRequestedBeforeTheLoopEndsItAtItsFirstTurn) {
  bool ran_on = false;
  CreateOuter([&] {
    application.QuitRequest();
    ran_on = true;  // the code that asked runs on
    // The second request adds nothing, as the single turn counted below shows.
    application.QuitRequest();
  });
  EXPECT_TRUE(ran_on);
  application.Run();
  EXPECT_EQ(backend.turns, 1);
  EXPECT_FALSE(backend.ran_dry);
  EXPECT_TRUE(application.Terminated());
  EXPECT_TRUE(backend.windows.empty()) << "every window is destroyed after the loop";
  EXPECT_EQ(outer, nullptr);
  EXPECT_EQ(backend.log.back(), "destroy frmOuter");
}

// For a caller that ends the process after the loop: the windows stay until
// then, and if the process goes on after all, the application's end makes
// the exit steps.
TEST_F(ApplicationTest, RunLoopLeavesTheExitStepsToTheApplicationsEnd) {
  // A separate back end outlives the application in the inner scope, so its log can be read after
  // the destructor has run.
  FakeBackend own_backend;
  TestForm* form = nullptr;
  {
    TApplication own{own_backend};
    own.CreateForm(form, TestForm::Setup{Layout("frmOuter", true),
                                         {{"FormCreate", [&] { own.QuitRequest(); }}}});
    own.RunLoop();
    EXPECT_TRUE(own.Terminated());
    EXPECT_EQ(own_backend.turns, 1);
    EXPECT_TRUE(own_backend.Window("frmOuter").IsVisible()) << "no exit steps yet";
    EXPECT_NE(form, nullptr);
  }
  EXPECT_TRUE(own_backend.windows.empty());
  EXPECT_EQ(form, nullptr);
  EXPECT_THAT(own_backend.log,
              ElementsAre("create frmOuter", "show frmOuter", "hide frmOuter", "destroy frmOuter"));
}

TEST_F(ApplicationTest, MessagesBeforeTheQuitAreHandledAndTheLoopGoesOnAfterAnError) {
  CreateOuter([] {});
  std::vector<int> handled;
  backend.queue.push_back([&] { handled.push_back(1); });
  backend.queue.push_back([&] { throw std::runtime_error("turn failed"); });
  backend.queue.push_back([&] {
    handled.push_back(3);
    application.QuitRequest();
    // Queued after the quit request, so 5 is never handled, while 4 was already waiting ahead of
    // the quit and still is.
    backend.queue.push_back([&] { handled.push_back(5); });
  });
  backend.queue.push_back([&] { handled.push_back(4); });
  application.SetTitle("Tolvane Loader");
  application.Run();
  EXPECT_THAT(handled, ElementsAre(1, 3, 4)) << "what came before the quit is handled";
  ASSERT_EQ(backend.boxes.size(), 1u);
  // The box text ends in a full stop that the thrown message does not have.
  EXPECT_EQ(backend.boxes[0], (MessageBoxRequest{"turn failed.", "Tolvane Loader", BoxButtons::kOk,
                                                 BoxIcon::kStop, BoxOwner::kApplicationWindow}));
}

TEST_F(ApplicationTest, AnErrorInTheCreationHandlerIsShownAndCreationGoesOn) {
  application.SetTitle("Tolvane Loader");
  CreateOuter([] { throw EIniFileException("Unable to write to /run/tolvane-loader.ini"); });
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].text, "Unable to write to /run/tolvane-loader.ini.");
  EXPECT_EQ(backend.boxes[0].caption, "Tolvane Loader");
  // The box comes between create and show: the handler's error is reported first, then the stored
  // Visible is applied.
  EXPECT_THAT(backend.log, ElementsAre("create frmOuter", "box Tolvane Loader", "show frmOuter"));
  EXPECT_EQ(application.MainForm(), outer);
}

TEST_F(ApplicationTest, AWindowThatCannotBeBuiltRegistersNothing) {
  // The layout names class TOther where the form is a TTestForm, so loading fails before any
  // handler could run.
  EXPECT_THROW(application.CreateForm(outer, TestForm::Setup{"form frmOuter: TOther\nend\n"}),
               ELayoutError);
  EXPECT_EQ(outer, nullptr);
  EXPECT_EQ(application.MainForm(), nullptr);
  EXPECT_THROW(application.CreateForm(outer, TestForm::Setup{Layout("frmOuter", true)}),
               ELayoutError)
      << "OnCreate names a handler the class does not have";
  // Both failed forms have taken their native windows with them.
  EXPECT_TRUE(backend.windows.empty());
}

TEST_F(ApplicationTest, StartShowCommandAppliesToTheMainWindow) {
  backend.start_show = StartShow::kMaximize;
  CreateOuter([&] { CreateInnerAndShow(); });
  // The null entry stands for the quit message. The check pushed in front of it runs in the first
  // turn and the null entry ends the loop in the second.
  backend.queue.push_back(nullptr);
  backend.queue.push_front([&] {
    EXPECT_EQ(backend.Window("frmInner").state(), WindowState::kMaximized);
    EXPECT_EQ(backend.Window("frmOuter").state(), WindowState::kNormal);
  });
  application.Run();
  EXPECT_EQ(backend.turns, 2);
}

TEST_F(ApplicationTest, MinimisedStartAndMinimisingTheMainWindowMinimiseTheApplication) {
  backend.start_show = StartShow::kMinimizeNoActivate;
  CreateOuter([&] { CreateInnerAndShow(); });
  // The outer form is not the main one, so it is minimised alone and the application count stays
  // at 0.
  backend.Window("frmOuter").events().MinimizeRequested();
  EXPECT_EQ(backend.minimize_application_calls, 0);
  EXPECT_EQ(backend.Window("frmOuter").state(), WindowState::kMinimized);
  backend.Window("frmInner").events().MinimizeRequested();
  EXPECT_EQ(backend.minimize_application_calls, 1);
  // The count was 1 before Run; the start show command adds the second call before the first turn.
  backend.queue.push_back([&] {
    EXPECT_EQ(backend.minimize_application_calls, 2) << "the minimised start";
    EXPECT_EQ(backend.Window("frmInner").state(), WindowState::kNormal)
        << "the back end is never asked to minimise the main window alone";
  });
  // Requested after the check was queued, so the check gets its turn first and the loop takes two
  // turns.
  application.QuitRequest();
  application.Run();
  EXPECT_EQ(backend.turns, 2);
}

TEST_F(ApplicationTest, TheLoopShowsAMainWindowThatIsNotVisibleYet) {
  CreateOuter([] {}, false);
  EXPECT_FALSE(backend.Window("frmOuter").IsVisible());
  // The main window is shown before the first turn, so this callback already finds it on screen.
  backend.queue.push_back([&] { EXPECT_TRUE(backend.Window("frmOuter").IsVisible()); });
  application.QuitRequest();
  application.Run();
}

TEST_F(ApplicationTest, LastResortBoxNamesTheErrorWithoutAnOwner) {
  try {
    // Thrown and caught for real, because the box describes the exception currently being handled.
    throw ELayoutError("TFRMMAIN line 1: no form");
  } catch (...) {
    application.ShowLastResortError();
  }
  ASSERT_EQ(backend.boxes.size(), 1u);
  const MessageBoxRequest& box = backend.boxes[0];
  EXPECT_EQ(box.caption, "Application Error");
  EXPECT_EQ(box.owner, BoxOwner::kNone);
  EXPECT_EQ(box.icon, BoxIcon::kStop);
  // Only the start and end of the text are compared, as the address between them varies with the
  // build and the run.
  EXPECT_THAT(box.text, ::testing::StartsWith("Exception ELayoutError in module toolkit_tests"));
  EXPECT_THAT(box.text, ::testing::HasSubstr(" at "));
  EXPECT_THAT(box.text, ::testing::EndsWith(".\nTFRMMAIN line 1: no form."));
}

}  // namespace
