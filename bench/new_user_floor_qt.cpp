// The New User window's floor on Linux: the least Qt program that puts a
// dialog with the window's controls on screen, written the ordinary way and
// without any of the launcher's code: caption "New User", a fixed client
// area of 319x212 at 223,126, five edit boxes, a spin box of 1 to 5, a label
// and two buttons "OK" and "Cancel" (text only, no pictures). It then waits
// in its loop like the launcher's first start; window_bench ends it.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QDialog dialog(nullptr, Qt::Tool);
  dialog.setWindowTitle("New User");
  dialog.move(223, 126);
  dialog.setFixedSize(319, 212);
  for (int i = 0; i < 5; ++i) {
    auto* edit = new QLineEdit(QString("Program %1").arg(i + 1), &dialog);
    edit->setGeometry(8, 32 + 32 * i, 305, 21);
  }
  auto* count = new QSpinBox(&dialog);
  count->setRange(1, 5);
  count->setValue(5);
  count->setGeometry(120, 8, 73, 22);
  auto* label = new QLabel("Number of Programs", &dialog);
  label->setGeometry(8, 8, 100, 17);
  auto* ok = new QPushButton("OK", &dialog);
  ok->setGeometry(8, 184, 137, 25);
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", &dialog);
  cancel->setGeometry(176, 184, 137, 25);
  dialog.show();
  return application.exec();
}
