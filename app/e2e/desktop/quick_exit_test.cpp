// The launcher's quick exit on a real X server: it skips the toolkit's
// teardown only while that teardown does nothing the user would notice.
// What Qt's X11 teardown does that matters is handing what the launcher
// holds on the clipboard to the clipboard manager, so that it stays
// pastable after the launcher has ended. The test plays that manager: it
// owns the CLIPBOARD_MANAGER selection and records the launcher's request
// to save (SAVE_TARGETS), which only the teardown makes.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/e2e/desktop/test_desktop.h"
#include "app/e2e/launcher_exit.h"

namespace {

using namespace std::chrono_literals;

class ClipboardManager {
 public:
  explicit ClipboardManager(const std::string& display)
      : connection_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(connection_)) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    manager_ = Atom("CLIPBOARD_MANAGER");
    save_targets_ = Atom("SAVE_TARGETS");
    xcb_set_selection_owner(connection_, window_, manager_, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, manager_), nullptr);
    owns_ = owner != nullptr && owner->owner == window_;
    std::free(owner);
  }
  ~ClipboardManager() { xcb_disconnect(connection_); }
  ClipboardManager(const ClipboardManager&) = delete;
  ClipboardManager& operator=(const ClipboardManager&) = delete;

  bool Ready() const { return owns_; }

  /// Answers what has come, declining to save (which ends the requester's
  /// wait as well as saving would); whether a request to save was among
  /// what came so far.
  bool AskedToSave() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
        auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
        asked_to_save_ = asked_to_save_ || request->target == save_targets_;
        xcb_selection_notify_event_t answer{};
        answer.response_type = XCB_SELECTION_NOTIFY;
        answer.time = request->time;
        answer.requestor = request->requestor;
        answer.selection = request->selection;
        answer.target = request->target;
        answer.property = XCB_NONE;
        xcb_send_event(connection_, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&answer));
        xcb_flush(connection_);
      }
      std::free(event);
    }
    return asked_to_save_;
  }

 private:
  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
    xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
  }

  xcb_connection_t* connection_;
  xcb_window_t window_ = XCB_NONE;
  xcb_atom_t manager_ = XCB_NONE;
  xcb_atom_t save_targets_ = XCB_NONE;
  bool owns_ = false;
  bool asked_to_save_ = false;
};

TEST(QuickExit, NotTakenWhileTheLauncherHoldsTheClipboard) {
  XServer server;
  ClipboardManager manager(server.display());
  ASSERT_TRUE(manager.Ready()) << "the stand-in clipboard manager owns CLIPBOARD_MANAGER";
  LauncherCopy copy;
  // Under the sanitizer build, which always runs the teardown: on X11 Qt
  // leaves an allocation of libdbus behind at exit, with no frame of the
  // launcher's. The launcher's own leaks are checked by every offscreen test.
  const char* asan = std::getenv("ASAN_OPTIONS");
  Process launcher(
      {copy.launcher},
      server.ClientEnvironment({"QT_QPA_PLATFORM=xcb", std::string("ASAN_OPTIONS=") +
                                                           (asan ? std::string(asan) + ":" : "") +
                                                           "detect_leaks=0"}),
      copy.folder.File("output"));
  const std::string new_user = server.FindWindow("New User");
  ASSERT_FALSE(new_user.empty()) << TempDir::ReadFile(copy.folder.File("output"));

  // The New User window's first activation selects "Program 1"; copy it,
  // then Esc, the Cancel button, ends the launcher.
  ASSERT_TRUE(server.ClickUntilFocused(new_user, 160, 90));
  server.Xdotool({"key", "ctrl+c"});
  server.Xdotool({"key", "Escape"});

  // The launcher waits for the manager's answer before it ends.
  EXPECT_TRUE(WaitFor([&] { return manager.AskedToSave(); }, 20s))
      << "the launcher ran its teardown, which hands the clipboard on";
  const int exit_code = launcher.Wait(20s);
  EXPECT_TRUE(LauncherEndedWith(0, exit_code, TempDir::ReadFile(copy.folder.File("output")),
                                copy.settings));
}

}  // namespace
