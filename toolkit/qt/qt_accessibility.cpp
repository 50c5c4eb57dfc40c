#include "toolkit/qt/qt_accessibility.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

#include "toolkit/qt/qt_controls.h"
#include "toolkit/qt/qt_window.h"

namespace {

/// A spin edit as a spin button: its value is the count as the count rules
/// read the text; its two step buttons are its children.
class SpinEditAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit SpinEditAccessible(QtSpinEdit* field)
      : QAccessibleWidget(field, QAccessible::SpinBox), field_(field) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return field_->text();
    return QAccessibleWidget::text(kind);
  }
  void* interface_cast(QAccessible::InterfaceType kind) override {
    if (kind == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(kind);
  }

  QVariant currentValue() const override { return field_->Value(); }
  /// As if the user had typed the number: the core sees a change of the text.
  void setCurrentValue(const QVariant& value) override {
    field_->setText(QString::number(value.toInt()));
  }
  QVariant maximumValue() const override { return field_->MaxValue(); }
  QVariant minimumValue() const override { return field_->MinValue(); }
  QVariant minimumStepSize() const override { return 1; }

 private:
  QtSpinEdit* field_;
};

}  // namespace

void RegisterAccessibleSpinEdit(QtSpinEdit& field) {
  QAccessible::registerAccessibleInterface(new SpinEditAccessible(&field));
}

void RegisterAccessibleWindow(QtWindow& window) {
  bool dialog = window.Border() == BorderStyle::kToolWindow;
  QAccessible::registerAccessibleInterface(
      new QAccessibleWidget(&window, dialog ? QAccessible::Dialog : QAccessible::Window));
}
