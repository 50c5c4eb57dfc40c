#include "toolkit/qt/qt_backend.h"

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QLocale>
#include <QMessageBox>
#include <algorithm>

#include "toolkit/qt/qt_pictures.h"
#include "toolkit/qt/qt_window.h"

namespace {

// The launcher passes Qt no arguments of the user's: the command line is not read.
int g_argc = 1;
char g_program_name[] = "tolvane-loader";
char* g_argv[] = {g_program_name, nullptr};

const QEvent::Type kQuitEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

/// Takes the posted quit message when the loop reaches it.
class QtBackend::QuitReceiver : public QObject {
 public:
  bool taken = false;
  bool event(QEvent* event) override {
    if (event->type() != kQuitEvent) return QObject::event(event);
    taken = true;
    return true;
  }
};

QtBackend::QtBackend() {
  if (!QApplication::instance()) {
    QApplication::setDesktopFileName("tolvane-loader");
    own_application_ = std::make_unique<QApplication>(g_argc, g_argv);
  }
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(ApplicationIcon());
  quit_receiver_ = std::make_unique<QuitReceiver>();
}

QtBackend::~QtBackend() {
  quit_receiver_.reset();
  own_application_.reset();
}

void QtBackend::SetApplicationTitle(const std::string& title) { title_ = title.substr(0, 255); }

std::unique_ptr<WindowPeer> QtBackend::CreateWindowPeer(const WindowParams& params,
                                                        WindowEvents& events) {
  return std::make_unique<QtWindow>(params, events,
                                    [this](QtWindow& window) { RestoreApplication(window); });
}

void QtBackend::SetMainWindow(WindowPeer* window) {
  main_window_ = dynamic_cast<QtWindow*>(window);
}

void QtBackend::MinimizeApplication() {
  // Through the peers' own command, which the windows do not report back
  // to the core as the user's minimise.
  minimized_with_application_.clear();
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = dynamic_cast<QtWindow*>(widget);
    if (!window || !window->isVisible()) continue;
    // The window the user minimised goes with the application too; one
    // minimised alone before stays so.
    if (window->GetWindowState() != WindowState::kMinimized || window->MinimizeBeingReported()) {
      minimized_with_application_.emplace_back(window);
    }
    window->SetWindowState(WindowState::kMinimized);
  }
}

void QtBackend::RestoreApplication(QtWindow& restored) {
  std::vector<QPointer<QWidget>> taken = std::move(minimized_with_application_);
  minimized_with_application_.clear();
  if (std::find(taken.begin(), taken.end(), &restored) == taken.end()) return;
  for (const QPointer<QWidget>& widget : taken) {
    auto* window = dynamic_cast<QtWindow*>(widget.data());
    if (window && window != &restored && window->isVisible()) window->ComeBackFromMinimized();
  }
}

void QtBackend::PostQuit() {
  QCoreApplication::postEvent(quit_receiver_.get(), new QEvent(kQuitEvent));
}

LoopTurn QtBackend::RunTurn() {
  // A quit request that a message box's own loop took before this turn
  // (one issued before an error box) still ends the loop.
  if (!quit_receiver_->taken) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    bool handled = dispatcher->processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!handled && !quit_receiver_->taken) {
      // Nothing was waiting: block until something arrives, then handle it.
      dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
  }
  if (!quit_receiver_->taken) return LoopTurn::kHandled;
  quit_receiver_->taken = false;
  return LoopTurn::kQuit;
}

void QtBackend::ShowMessageBox(const MessageBoxRequest& request) {
  if (box_handler_) {
    box_handler_(request);
    return;
  }
  QMessageBox box(request.icon == BoxIcon::kStop ? QMessageBox::Critical : QMessageBox::NoIcon,
                  QString::fromStdString(request.caption), QString::fromStdString(request.text),
                  request.buttons == BoxButtons::kOkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                           : QMessageBox::Ok);
  box.setEscapeButton(request.buttons == BoxButtons::kOkCancel ? QMessageBox::Cancel
                                                               : QMessageBox::Ok);
  // Owned by the application: every other window is disabled while it is up.
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

std::string QtBackend::DecimalSeparator() const {
  QString separator = QLocale::system().decimalPoint();
  return separator.isEmpty() ? "." : separator.toStdString();
}

bool QtBackend::TeardownMayHang() const {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool QtBackend::TeardownIsVisible() const {
  // What the launcher holds on a clipboard is handed on only by the teardown.
  QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard->ownsClipboard() || clipboard->ownsSelection() || clipboard->ownsFindBuffer();
}
