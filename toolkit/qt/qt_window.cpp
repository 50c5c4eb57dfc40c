#include "toolkit/qt/qt_window.h"

#include <QCloseEvent>
#include <QWindowStateChangeEvent>

#include "toolkit/qt/qt_controls.h"

namespace {

QFont WindowFont(const WindowSpec& spec) {
  QFont font(QString::fromStdString(spec.font_name));
  font.setPixelSize(spec.font_pixel_height);
  font.setStyleHint(QFont::SansSerif);  // where the face is missing
  return font;
}

}  // namespace

QtWindow::QtWindow(const WindowSpec& spec, WindowEvents& events) : spec_(spec), events_(events) {
  setObjectName(QString::fromStdString(spec.name));
  setWindowTitle(QString::fromStdString(spec.caption));
  setFont(WindowFont(spec));
  setAttribute(Qt::WA_DeleteOnClose, false);
  if (spec.border == BorderStyle::kToolWindow) {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
  }
  move(spec.left, spec.top);
  if (spec.size_is_client && spec.border == BorderStyle::kToolWindow) {
    setFixedSize(spec.width, spec.height);
  } else {
    resize(spec.width, spec.height);
  }
}

std::unique_ptr<ControlPeer> QtWindow::CreateControl(const ControlSpec& spec,
                                                     ControlEvents& events) {
  switch (spec.kind) {
    case ControlKind::kEdit:
      return std::make_unique<QtEdit>(this, spec, events);
    case ControlKind::kSpinEdit:
      return std::make_unique<QtSpinEdit>(this, spec, events);
    case ControlKind::kStaticText:
      return std::make_unique<QtStaticText>(this, spec);
    case ControlKind::kBitBtn:
      return std::make_unique<QtBitBtn>(this, spec, events);
  }
  return nullptr;
}

void QtWindow::Show() {
  show();
  raise();
  activateWindow();
  FitOuterSize();
}

void QtWindow::FitOuterSize() {
  if (spec_.size_is_client || !isVisible()) return;
  QMargins frame(
      geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
      frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
  if (frame == fitted_frame_) return;
  fitted_frame_ = frame;
  resize(spec_.width - frame.left() - frame.right(), spec_.height - frame.top() - frame.bottom());
  move(spec_.left, spec_.top);
}

void QtWindow::SetWindowState(WindowState state) {
  changing_state_ = true;
  Qt::WindowStates states = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == WindowState::kMinimized) states |= Qt::WindowMinimized;
  if (state == WindowState::kMaximized) states |= Qt::WindowMaximized;
  setWindowState(states);
  changing_state_ = false;
}

WindowState QtWindow::GetWindowState() const {
  if (windowState().testFlag(Qt::WindowMinimized)) return WindowState::kMinimized;
  if (windowState().testFlag(Qt::WindowMaximized)) return WindowState::kMaximized;
  return WindowState::kNormal;
}

void QtWindow::closeEvent(QCloseEvent* event) {
  // The core hides the window or asks the loop to end; Qt must not close it.
  event->ignore();
  events_.CloseRequested();
}

void QtWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || changing_state_) return;
  auto* change = static_cast<QWindowStateChangeEvent*>(event);
  bool was_minimized = change->oldState().testFlag(Qt::WindowMinimized);
  if (!was_minimized && windowState().testFlag(Qt::WindowMinimized)) events_.MinimizeRequested();
}

bool QtWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) events_.Activated();
  // The frame is known only once the window system has placed the window.
  if (event->type() == QEvent::Move || event->type() == QEvent::Show) FitOuterSize();
  return QWidget::event(event);
}
