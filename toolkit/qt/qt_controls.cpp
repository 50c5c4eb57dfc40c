#include "toolkit/qt/qt_controls.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <limits>

#include "toolkit/caption_fit.h"
#include "toolkit/qt/qt_accessibility.h"
#include "toolkit/qt/qt_input.h"
#include "toolkit/spin_edit_rules.h"

namespace {

constexpr int kGlyphSpacing = 4;
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;

void Place(QWidget& widget, const ControlParams& params) {
  widget.setObjectName(QString::fromStdString(params.name));
  if (!params.accessible_name.empty()) {
    widget.setAccessibleName(QString::fromStdString(params.accessible_name));
  }
  widget.setGeometry(params.bounds.left, params.bounds.top, params.bounds.width,
                     params.bounds.height);
}

// Keys go to the core first: dialog keys and steps, then the typed character.
// True when the core took the key or rejected its character.
bool CoreTookKey(QEvent* event, ControlEvents& events, bool types_characters) {
  // Called from event() and not from keyPressEvent, since QWidget uses Tab to move the focus
  // before keyPressEvent runs.
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  bool taken = events.KeyDown(NeutralKey(*key), NeutralModifiers(*key));
  if (!taken && types_characters && !key->text().isEmpty()) {
    // CharTyped answers whether the character may go in, so its result is inverted. Keys without
    // text, such as the arrows, are not asked about.
    taken = !events.CharTyped(key->text().toStdString());
  }
  if (taken) key->accept();
  return taken;
}

// Qt's styles draw a focus mark only after a move by the keyboard (Tab,
// Shift+Tab); the core moves the focus itself, and a click moves it too.
// Every control that has the focus shows its mark, as the native ones do.
void ShowFocusMarks(QWidget& control) {
  control.window()->setAttribute(Qt::WA_KeyboardFocusChange, true);
}

}  // namespace

QtEdit::QtEdit(QWidget* window, const ControlParams& params, ControlEvents& events)
    : QLineEdit(window), events_(events) {
  Place(*this, params);
  // No length limit of the box's own; Qt's would cut a text at 32767 characters.
  setMaxLength(std::numeric_limits<int>::max());
  setText(QString::fromStdString(params.text));
  setCursorPosition(0);
  // Connected after the initial text: making the box is no change.
  connect(this, &QLineEdit::textChanged, this, [this] { events_.TextChanged(); });
}

std::string QtEdit::Text() const { return text().toStdString(); }

// textChanged also fires for changes made by the program, so a new text set here reaches
// TextChanged as typing does; setting the same text again does not.
void QtEdit::SetText(const std::string& text) { setText(QString::fromStdString(text)); }

bool QtEdit::event(QEvent* event) {
  if (CoreTookKey(event, events_, true)) return true;
  return QLineEdit::event(event);
}

void QtEdit::focusInEvent(QFocusEvent* event) {
  ShowFocusMarks(*this);
  QLineEdit::focusInEvent(event);
  // The kept selection comes back when the window is activated again, provided nothing is selected
  // and the text is unchanged, since its positions belong to the old text. It is dropped after
  // this one chance.
  if (kept_selection_ && event->reason() == Qt::ActiveWindowFocusReason && !hasSelectedText() &&
      text() == kept_selection_->text) {
    // A negative length puts the cursor at the left end: anchor 5 and cursor 2 give
    // setSelection(5, -3).
    setSelection(kept_selection_->anchor, kept_selection_->cursor - kept_selection_->anchor);
  }
  kept_selection_.reset();
  events_.FocusEntered(NeutralFocusCause(event->reason()));
}

void QtEdit::focusOutEvent(QFocusEvent* event) {
  kept_selection_.reset();
  if (event->reason() == Qt::ActiveWindowFocusReason && hasSelectedText()) {
    int start = selectionStart();
    int end = selectionEnd();
    // selectionStart is the left end whichever way the user selected, so the cursor position
    // decides which end is the anchor.
    bool cursor_at_start = cursorPosition() == start;
    kept_selection_ = {text(), cursor_at_start ? end : start, cursor_at_start ? start : end};
  }
  QLineEdit::focusOutEvent(event);
  events_.FocusLeft(FocusGoesToOtherWindow(event->reason()));
}

QtSpinEdit::QtSpinEdit(QWidget* window, const ControlParams& params, ControlEvents& events)
    : QtEdit(window, params, events), min_value_(params.min_value), max_value_(params.max_value) {
  up_ = MakeButton("SPINUP", "Up", Qt::UpArrow, +1);
  down_ = MakeButton("SPINDOWN", "Down", Qt::DownArrow, -1);
  RegisterAccessibleSpinEdit(*this);
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (!QAccessible::isActive()) return;
    QAccessibleValueChangeEvent change(this, Value());
    QAccessible::updateAccessibility(&change);
  });
}

int QtSpinEdit::Value() const { return SpinValue(text().toStdString(), min_value_); }

QToolButton* QtSpinEdit::MakeButton(const char* picture, const char* name, Qt::ArrowType fallback,
                                    int delta) {
  auto* button = new QToolButton(this);
  button->setAccessibleName(name);
  QPixmap arrow = PictureResource(picture);
  if (arrow.isNull()) {
    button->setArrowType(fallback);
  } else {
    button->setIcon(QIcon(arrow));
    button->setIconSize(arrow.size());
  }
  button->setFocusPolicy(Qt::NoFocus);
  button->setCursor(Qt::ArrowCursor);
  button->setAutoRepeat(true);
  button->setAutoRepeatDelay(kRepeatDelayMs);
  button->setAutoRepeatInterval(kRepeatIntervalMs);
  connect(button, &QToolButton::pressed, this, [this] {
    if (QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)) events_.StepButtonPressed();
  });
  // With auto-repeat Qt emits clicked on each repeat, so holding the button keeps stepping.
  connect(button, &QToolButton::clicked, this, [this, delta] { events_.Step(delta); });
  return button;
}

void QtSpinEdit::resizeEvent(QResizeEvent* event) {
  QtEdit::resizeEvent(event);
  // Two thirds of the height but at least 15 pixels: a height of 21 gives 14 and so 15. The lower
  // button takes the odd pixel, 11 against 10.
  int button_width = qMax(15, height() * 2 / 3);
  int upper = height() / 2;
  up_->setGeometry(width() - button_width, 0, button_width, upper);
  down_->setGeometry(width() - button_width, upper, button_width, height() - upper);
  setTextMargins(0, 0, button_width, 0);
}

QtStaticText::QtStaticText(QWidget* window, const ControlParams& params)
    : QLabel(window), params_(params) {
  Place(*this, params);
  // Markup in a caption is shown as written instead of being rendered.
  setTextFormat(Qt::PlainText);
  setFocusPolicy(Qt::NoFocus);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetText(params.text);
}

void QtStaticText::SetText(const std::string& text) {
  setText(QString::fromStdString(text));
  FitCaption();
}

void QtStaticText::Labels(ControlPeer& control) {
  if (auto* widget = dynamic_cast<QWidget*>(&control)) setBuddy(widget);
}

void QtStaticText::FitCaption() {
  // Starts from the parent's font because the label's own may hold an earlier fitted size. The
  // parent's font must be sized in pixels; pixelSize() is -1 for one set in points.
  QFont font = parentWidget()->font();
  CaptionFit fit = ::FitCaption(params_.bounds.width, params_.room_width, font.pixelSize(),
                                [&](int pixel_height) {
                                  font.setPixelSize(pixel_height);
                                  return QFontMetrics(font).horizontalAdvance(text());
                                });
  // The measuring above leaves the last size tried in font, which need not be the one chosen.
  font.setPixelSize(fit.font_pixel_height);
  setFont(font);
  resize(fit.width, height());
}

QtBitBtn::QtBitBtn(QWidget* window, const ControlParams& params, ControlEvents& events)
    : QPushButton(window), events_(events) {
  Place(*this, params);
  setText(QString::fromStdString(params.text));
  // Keeps Qt from making a button in a dialog the default when it gets the focus; is_default
  // decides that.
  setAutoDefault(false);
  setDefault(params.is_default);
  setFocusPolicy(Qt::StrongFocus);
  if (!params.glyph.empty()) glyph_ = GlyphResource(params.glyph);
  connect(this, &QPushButton::clicked, this, [this] { events_.Clicked(); });
}

bool QtBitBtn::event(QEvent* event) {
  // Characters are not offered to the core, so Space still presses the button unless KeyDown takes
  // it.
  if (CoreTookKey(event, events_, false)) return true;
  return QPushButton::event(event);
}

void QtBitBtn::focusInEvent(QFocusEvent* event) {
  ShowFocusMarks(*this);
  QPushButton::focusInEvent(event);
  events_.FocusEntered(NeutralFocusCause(event->reason()));
}

void QtBitBtn::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  events_.FocusLeft(FocusGoesToOtherWindow(event->reason()));
}

void QtBitBtn::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  if (hasFocus()) option.state |= QStyle::State_KeyboardFocusChange;
  // Draws the button's face without icon or caption, which are laid out below as one centred
  // group.
  painter.drawControl(QStyle::CE_PushButtonBevel, option);

  const QPixmap& glyph = isEnabled() ? glyph_.normal : glyph_.disabled;
  int text_width = fontMetrics().horizontalAdvance(text());
  int glyph_width = glyph.isNull() ? 0 : glyph.width() + kGlyphSpacing;
  // With width 75, an 18 pixel glyph and a 20 pixel text, glyph_width is 22, left is 16 and the
  // text starts at 38.
  int left = (width() - glyph_width - text_width) / 2;
  if (isDown()) {
    left += style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this);
  }
  int shift = isDown() ? style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this) : 0;
  if (!glyph.isNull()) {
    painter.drawPixmap(left, (height() - glyph.height()) / 2 + shift, glyph);
  }
  QRect text_area(left + glyph_width, shift, text_width + 1, height());
  painter.drawItemText(text_area, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), text(),
                       QPalette::ButtonText);
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.state |= QStyle::State_KeyboardFocusChange;
    focus.rect = rect().adjusted(4, 4, -4, -4);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}
