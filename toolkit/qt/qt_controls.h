#pragma once
// The native controls of the Qt back end. Each widget is its own peer: it
// reports its input to the core as neutral events and obeys its commands.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <optional>

#include "toolkit/backend.h"
#include "toolkit/qt/qt_pictures.h"

/// An edit box; also the text field of the spin edit.
class QtEdit : public QLineEdit, public ControlPeer {
 public:
  QtEdit(QWidget* window, const ControlParams& params, ControlEvents& events);

  std::string Text() const override;
  void SetText(const std::string& text) override;
  void SetEnabled(bool enabled) override { setEnabled(enabled); }
  void SetFocus() override { setFocus(Qt::OtherFocusReason); }
  void SelectAll() override { selectAll(); }

 protected:
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  ControlEvents& events_;

 private:
  // A native edit box keeps its selection while its window is inactive. Qt's
  // can drop it then (it does on an X server without a window manager), so
  // the selection is kept here and put back when the window is active again.
  struct KeptSelection {
    QString text;
    int anchor = 0;
    int cursor = 0;
  };
  std::optional<KeptSelection> kept_selection_;
};

/// A spin edit: the text field with two stacked step buttons at its right
/// end, up above down, named "Up" and "Down". The buttons step on release
/// and repeat while held (400 ms, then every 100 ms); they never take the
/// focus. A spin button with its value and range to assistive technology.
class QtSpinEdit : public QtEdit {
 public:
  QtSpinEdit(QWidget* window, const ControlParams& params, ControlEvents& events);

  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }
  int MinValue() const { return min_value_; }
  int MaxValue() const { return max_value_; }
  /// The count as the count rules read the text.
  int Value() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* MakeButton(const char* picture, const char* name, Qt::ArrowType fallback, int delta);
  int min_value_;
  int max_value_;
  QToolButton* up_;
  QToolButton* down_;
};

/// A label: its caption plain text on one line, as wide as it needs within
/// its room, in a smaller font where the window's is too wide for that.
class QtStaticText : public QLabel, public ControlPeer {
 public:
  QtStaticText(QWidget* window, const ControlParams& params);

  std::string Text() const override { return text().toStdString(); }
  void SetText(const std::string& text) override;
  void SetEnabled(bool enabled) override { setEnabled(enabled); }
  void SetFocus() override {}
  void SelectAll() override {}
  void Labels(ControlPeer& control) override;

 private:
  void FitCaption();
  ControlParams params_;
};

/// A push button drawing its glyph (normal or disabled half) left of its
/// caption, 4 pixels apart, the pair centred; with the focus, its focus
/// mark, however the focus came.
class QtBitBtn : public QPushButton, public ControlPeer {
 public:
  QtBitBtn(QWidget* window, const ControlParams& params, ControlEvents& events);

  std::string Text() const override { return text().toStdString(); }
  void SetText(const std::string& text) override { setText(QString::fromStdString(text)); }
  void SetEnabled(bool enabled) override { setEnabled(enabled); }
  void SetFocus() override { setFocus(Qt::OtherFocusReason); }
  void SelectAll() override {}
  void ShowDefaultLook(bool shown) override { setDefault(shown); }

 protected:
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  ControlEvents& events_;
  Glyph glyph_;
};
