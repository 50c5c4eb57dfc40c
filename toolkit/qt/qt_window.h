#pragma once
// A window of the Qt back end: a top-level widget that is its own peer. The
// close box and Alt+F4 only report the request; the core decides.

#include <QWidget>
#include <functional>

#include "toolkit/backend.h"

class QtWindow : public QWidget, public WindowPeer {
 public:
  /// `restored` runs when the user brings the window back from minimised.
  QtWindow(const WindowParams& params, WindowEvents& events,
           std::function<void(QtWindow&)> restored = {});

  std::unique_ptr<ControlPeer> CreateControl(const ControlParams& params,
                                             ControlEvents& events) override;
  void Show() override;
  void Hide() override { hide(); }
  bool IsVisible() const override { return isVisible(); }
  void SetWindowState(WindowState state) override;
  WindowState GetWindowState() const override;

  BorderStyle Border() const { return params_.border; }
  /// Leaves the minimised state for the state the window had before it
  /// (normal or maximised), as the core's command: not reported back.
  void ComeBackFromMinimized();
  /// While the user's minimise of this window is being reported to the core.
  bool MinimizeBeingReported() const { return minimize_being_reported_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  /// Gives a window stored by its outer size the client size that makes it
  /// so, once the window system reports the frame.
  void FitOuterSize();

  WindowParams params_;
  WindowEvents& events_;
  std::function<void(QtWindow&)> restored_;
  bool changing_state_ = false;
  bool minimize_being_reported_ = false;
  QMargins fitted_frame_;
};
