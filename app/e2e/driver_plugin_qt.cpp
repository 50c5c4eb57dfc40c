// A Qt generic plugin that plays the user inside the launcher under test.
// Qt loads it by its own variables (QT_PLUGIN_PATH, QT_QPA_GENERIC_PLUGINS=
// tolvanedriver:<script>); the launcher itself knows nothing of it.
//
// The script has one command a line, each carried out as soon as it can be:
//   wait <window>    until the window (object name) is visible and active
//   visible <window> until the window is on screen, active or not (Wayland
//                    gives a client's window the focus only when it likes)
//   click <control>  a mouse click on the control (object name) of a visible window
//   type <text>      types the text into the focused control
//   key <name>       Tab, Backtab, Return, Escape, Space, Up, Down or SelectAll
//   activate <window> brings the window to the front and makes it active
//   box              until a message box is up; logs it and presses Esc
//   close <window>   closes the window as its close box would
//   text <control>   logs the text of an edit box of a visible window
// Message boxes are logged to <script>.log as "caption|text|buttons", edit
// boxes as "control=text", with " (disabled)" after a disabled one.

#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

QWidget* TopLevel(const QString& name) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == name && window->isVisible()) return window;
  }
  return nullptr;
}

Qt::Key KeyNamed(const QString& name) {
  if (name == "Tab") return Qt::Key_Tab;
  if (name == "Backtab") return Qt::Key_Backtab;
  if (name == "Return") return Qt::Key_Return;
  if (name == "Escape") return Qt::Key_Escape;
  if (name == "Space") return Qt::Key_Space;
  if (name == "Up") return Qt::Key_Up;
  return Qt::Key_Down;
}

class Driver : public QObject {
 public:
  explicit Driver(const QString& script) : log_path_(script + ".log") {
    QFile file(script);
    if (file.open(QIODevice::ReadOnly)) {
      for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (!line.trimmed().isEmpty()) commands_ << line;
      }
    }
    // The timer only posts the step: a timer does not fire again while its
    // own handler runs, and a step may run a message box's loop.
    connect(&timer_, &QTimer::timeout, this, [this] {
      QMetaObject::invokeMethod(
          this, [this] { Step(); }, Qt::QueuedConnection);
    });
    timer_.start(20);
  }

 private:
  // Carries out the next command when it can; false when it must wait.
  bool TryNext(const QString& line) {
    QString command = line.section(' ', 0, 0);
    QString argument = line.section(' ', 1);
    QWidget* focus = QApplication::focusWidget();
    if (command == "wait") {
      QWidget* window = TopLevel(argument);
      return window && window->isActiveWindow() && !QApplication::activeModalWidget();
    }
    if (command == "visible") {
      QWidget* window = TopLevel(argument);
      return window && window->windowHandle() && window->windowHandle()->isExposed();
    }
    if (command == "click") {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* control = window->isVisible() ? window->findChild<QWidget*>(argument) : nullptr;
        if (!control) continue;
        QTest::mouseClick(control, Qt::LeftButton);
        return true;
      }
      return false;
    }
    if (command == "type" && focus) {
      QTest::keyClicks(focus, argument);
      return true;
    }
    if (command == "key" && focus) {
      if (argument == "SelectAll") {
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
      } else {
        QTest::keyClick(focus, KeyNamed(argument));
      }
      return true;
    }
    if (command == "activate") {
      QWidget* window = TopLevel(argument);
      if (window) {
        window->raise();
        window->activateWindow();
      }
      return window != nullptr;
    }
    if (command == "close") {
      QWidget* window = TopLevel(argument);
      if (window) window->close();
      return window != nullptr;
    }
    if (command == "text") {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* edit = window->isVisible() ? window->findChild<QLineEdit*>(argument) : nullptr;
        if (!edit) continue;
        Log(argument + "=" + edit->text() + (edit->isEnabled() ? "" : " (disabled)"));
        return true;
      }
      return false;
    }
    if (command == "box") {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return false;
      Log(box->windowTitle() + '|' + box->text() + '|' + QString::number(box->buttons().size()));
      QTest::keyClick(box, Qt::Key_Escape);
      return true;
    }
    return false;
  }

  void Log(const QString& line) {
    QFile log(log_path_);
    if (log.open(QIODevice::Append)) QTextStream(&log) << line << '\n';
  }

  void Step() {
    // One command per tick: what a command sets off has a tick to happen. A
    // command leaves the list before it runs, since it may run a nested loop
    // (a message box) in which the next command must go on.
    if (commands_.isEmpty()) {
      timer_.stop();
      return;
    }
    QString command = commands_.takeFirst();
    if (!TryNext(command)) commands_.prepend(command);
  }

  QString log_path_;
  QStringList commands_;
  QTimer timer_;
};

}  // namespace

class DriverPlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driver_plugin.json")
 public:
  QObject* create(const QString& key, const QString& parameters) override {
    if (key.compare("tolvanedriver", Qt::CaseInsensitive) != 0) return nullptr;
    return new Driver(parameters);
  }
};

#include "driver_plugin_qt.moc"
