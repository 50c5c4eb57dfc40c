#pragma once
// The Qt 6 back end. On X11 and Wayland no hidden window can own the others
// and carry one taskbar entry; the application's roles are spread instead:
// the title is held here, MAINICON is every window's icon, every window
// shares the application's identity (WM_CLASS and Wayland app id
// "tolvane-loader") so that docks group them into one entry, and message
// boxes are application-modal, which disables every other window.

#include <QApplication>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "toolkit/backend.h"

class QtWindow;

class QtBackend : public Backend {
 public:
  /// Makes the QApplication unless one exists already (tests make their own).
  QtBackend();
  ~QtBackend() override;

  void SetApplicationTitle(const std::string& title) override;
  std::string ApplicationTitle() const override { return title_; }
  std::unique_ptr<WindowPeer> CreateWindowPeer(const WindowParams& params,
                                               WindowEvents& events) override;
  void SetMainWindow(WindowPeer* window) override;
  /// Minimises every visible window. A window manager lets the user bring
  /// back one window at a time; the first that comes back brings the
  /// others back with it.
  void MinimizeApplication() override;

  void PostQuit() override;
  LoopTurn RunTurn() override;

  void ShowMessageBox(const MessageBoxRequest& request) override;
  void Beep() override { QApplication::beep(); }
  StartShow StartShowCommand() const override { return StartShow::kDefault; }
  std::string DecimalSeparator() const override;
  bool TeardownIsVisible() const override;
  bool TeardownMayHang() const override;

  /// Tests: answers message boxes instead of showing them.
  void SetMessageBoxHandler(std::function<void(const MessageBoxRequest&)> handler) {
    box_handler_ = std::move(handler);
  }

 private:
  class QuitReceiver;
  /// The user brought `window` back: so come the others the application's
  /// minimise took away.
  void RestoreApplication(QtWindow& window);

  std::unique_ptr<QApplication> own_application_;
  std::unique_ptr<QuitReceiver> quit_receiver_;
  std::string title_;
  QWidget* main_window_ = nullptr;
  std::vector<QPointer<QWidget>> minimized_with_application_;
  std::function<void(const MessageBoxRequest&)> box_handler_;
};
