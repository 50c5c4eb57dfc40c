#include "toolkit/qt/qt_window.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QWindowStateChangeEvent>

#include "toolkit/qt/qt_accessibility.h"
#include "toolkit/qt/qt_controls.h"
#include "toolkit/qt/qt_input.h"

namespace {

// The layouts were made with the classic Windows UI sans. Where that face is
// missing, a face with Arial's metrics, the nearest to it, keeps captions the
// width the layout gave them; then the system's sans serif.
const QStringList kLayoutFaceStandIns{"Liberation Sans", "Arimo"};

// The first of the layout's face and its stand-ins that the system has,
// named alone: a list whose first face is missing makes Qt ask the font
// configuration for that face's substitutes, which costs a start more time
// than finding the faces that are there.
QStringList LayoutFaces(const WindowParams& params) {
  QStringList wanted = QStringList{QString::fromStdString(params.font_name)} + kLayoutFaceStandIns;
  const QStringList available = QFontDatabase::families();
  for (const QString& face : wanted) {
    if (available.contains(face)) return {face};
  }
  return wanted;
}

QFont WindowFont(const WindowParams& params) {
  QFont font;
  font.setFamilies(LayoutFaces(params));
  font.setPixelSize(params.font_pixel_height);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace

QtWindow::QtWindow(const WindowParams& params, WindowEvents& events,
                   std::function<void(QtWindow&)> restored)
    : params_(params), events_(events), restored_(std::move(restored)) {
  setObjectName(QString::fromStdString(params.name));
  setWindowTitle(QString::fromStdString(params.caption));
  setFont(WindowFont(params));
  setAttribute(Qt::WA_DeleteOnClose, false);
  if (params.border == BorderStyle::kToolWindow) {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
  }
  move(params.left, params.top);
  if (params.size_is_client && params.border == BorderStyle::kToolWindow) {
    setFixedSize(params.width, params.height);
  } else {
    resize(params.width, params.height);
  }
  RegisterAccessibleWindow(*this);
}

std::unique_ptr<ControlPeer> QtWindow::CreateControl(const ControlParams& params,
                                                     ControlEvents& events) {
  switch (params.kind) {
    case ControlKind::kEdit:
      return std::make_unique<QtEdit>(this, params, events);
    case ControlKind::kSpinEdit:
      return std::make_unique<QtSpinEdit>(this, params, events);
    case ControlKind::kStaticText:
      return std::make_unique<QtStaticText>(this, params);
    case ControlKind::kBitBtn:
      return std::make_unique<QtBitBtn>(this, params, events);
  }
  return nullptr;
}

void QtWindow::Show() {
  show();
  raise();
  activateWindow();
  FitOuterSize();
  // On X the requests go out now rather than at the next turn of the loop,
  // so that the window comes on screen while the start finishes its work.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr) xcb_flush(connection);
}

void QtWindow::FitOuterSize() {
  if (params_.size_is_client || !isVisible()) return;
  // The frame's thickness on each side, as the gap between outer and client rectangle: a client
  // left of 104 in a frame that starts at 100 gives 4.
  QMargins frame(
      geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
      frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
  // The resize and move below can bring a Move event and so a call back into here; the remembered
  // frame ends that. It also leaves a window the user moves where it is, as long as the frame
  // stays the same.
  if (frame == fitted_frame_) return;
  fitted_frame_ = frame;
  // A stored width of 400 with 4 pixels of frame at each side gives a client width of 392.
  resize(params_.width - frame.left() - frame.right(),
         params_.height - frame.top() - frame.bottom());
  move(params_.left, params_.top);
}

void QtWindow::SetWindowState(WindowState state) {
  // setWindowState sends its change event before it returns, so the flag need only span the call.
  changing_state_ = true;
  // A maximised window minimised stays maximised underneath, to come back so.
  Qt::WindowStates states = windowState() & ~Qt::WindowMinimized;
  if (state != WindowState::kMinimized) states &= ~Qt::WindowMaximized;
  if (state == WindowState::kMinimized) states |= Qt::WindowMinimized;
  if (state == WindowState::kMaximized) states |= Qt::WindowMaximized;
  setWindowState(states);
  changing_state_ = false;
}

void QtWindow::ComeBackFromMinimized() {
  if (!windowState().testFlag(Qt::WindowMinimized)) return;
  changing_state_ = true;
  setWindowState(windowState() & ~Qt::WindowMinimized);
  changing_state_ = false;
}

WindowState QtWindow::GetWindowState() const {
  // Tested first because a maximised window that is minimised carries both flags.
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
  if (IsMinimizeRequest(change->oldState(), windowState())) {
    // Raised just for the call, so that code the core runs in answer can ask
    // MinimizeBeingReported.
    minimize_being_reported_ = true;
    events_.MinimizeRequested();
    minimize_being_reported_ = false;
  }
  // Old and new state are swapped: minimised before and not now means the user restored the
  // window.
  if (IsMinimizeRequest(windowState(), change->oldState()) && restored_) restored_(*this);
}

bool QtWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) events_.Activated();
  // The frame is known only once the window system has placed the window.
  if (event->type() == QEvent::Move || event->type() == QEvent::Show) FitOuterSize();
  return QWidget::event(event);
}
