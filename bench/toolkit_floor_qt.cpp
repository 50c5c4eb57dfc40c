// The toolkit's floor on Linux: a minimal Qt program that shows one 414x61
// window and ends, written the ordinary way (the loop quits at its first
// turn and main returns through Qt's teardown). Starts of the launcher are
// measured against it.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle("Loading");
  window.move(192, 107);
  window.resize(414, 61);
  window.show();
  QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
  return application.exec();
}
