// The New User window on the real Qt widgets, driven with QTest on the
// offscreen platform, writing a real settings file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>

#include "settings/date_format.h"
#include "settings/profile_store.h"
#include "settings/testing/fake_clock.h"
#include "settings/testing/temp_dir.h"
#include "setup/NewUnit.h"
#include "toolkit/application.h"
#include "toolkit/qt/qt_backend.h"
#include "toolkit/qt/qt_controls.h"
#include "toolkit/qt/qt_pictures.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs the New User window inside the test process and checks what it draws, where the focus goes,
// what it tells assistive technology and what it writes. The fixture builds a new window for each
// test and finds its controls by object name; input goes in mostly as QTest keys and clicks, and
// results are read back from the Qt widgets, from the settings file at `path` and from `boxes`.
// Message boxes are recorded there instead of being shown, so a confirm returns at once unless a
// test takes the handler away. A quit request takes effect only in `application.Run()`, so the
// window can still be driven after OK or Cancel.
class NewUserWidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be set before a test presses OK: a real box would wait for an answer and hold up the
    // key or click that opened it.
    backend.SetMessageBoxHandler([this](const MessageBoxRequest& box) { boxes.push_back(box); });
    application.SetTitle("Tolvane Loader");
    // Fills the global `frmNewUser`, through which the tests reach the toolkit's own controls;
    // `window` below is the Qt widget of the same form.
    application.CreateForm(frmNewUser, settings);
    frmNewUser->Show();
    window = FindWindow("frmNewUser");
    ASSERT_TRUE(window);
    // Focus checks mean nothing until the window is active, because `QApplication::focusWidget()`
    // is null while no window of the program has the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  void TearDown() override {
    // The request comes first so that `Run` finds it pending and returns instead of waiting for
    // input.
    application.QuitRequest();
    application.Run();  // the exit steps destroy the window
  }

  static QWidget* FindWindow(const char* name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() == name) return top;
    }
    return nullptr;
  }
  // Null when no child has this name and type; the name is the one the control has in
  // `TfrmNewUser`.
  QLineEdit* Edit(const char* name) { return window->findChild<QLineEdit*>(name); }
  QtSpinEdit* Count() { return window->findChild<QtSpinEdit*>("SpinEdit1"); }
  QPushButton* Button(const char* name) { return window->findChild<QPushButton*>(name); }
  QString Focused() {
    // With no focus the result is empty, so a comparison fails with a message instead of reading
    // through a null pointer.
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "";
  }
  // The fallback "<missing>" keeps a key that was never written apart from one written with an
  // empty value.
  std::string Read(const char* section, const char* key) {
    return SystemProfileStore().Read(path, section, key, "<missing>");
  }
  std::vector<bool> Enabled() {
    std::vector<bool> states;
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"}) {
      states.push_back(Edit(name)->isEnabled());
    }
    return states;
  }

  // Members are initialised in this order and the later ones use the earlier: `path` needs
  // `folder`, `context` needs `format` and `clock`, `settings` needs `context`, and `application`
  // needs `backend`. Keep the order when adding a member.
  TempDir folder;
  std::string path = folder.File("tolvane-loader.ini");
  FakeClock clock{{2024, 3, 5}};
  DateFormatSettings format;
  SettingsContext context{SystemProfileStore(), format, clock};
  // The lambda reads `path` at each call, so a test can point the form at another file after the
  // window has been made.
  SettingsAccess settings{[this] { return path; }, context};
  QtBackend backend;
  TApplication application{backend};
  QWidget* window = nullptr;
  std::vector<MessageBoxRequest> boxes;
};

TEST_F(NewUserWidgetsTest, OpensAtItsPlaceWithEditOneFocusedAndSelected) {
  EXPECT_EQ(window->windowTitle(), "New User");
  EXPECT_EQ(window->size(), QSize(319, 212));
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed size";
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
  EXPECT_EQ(window->pos(), QPoint(223, 126));
  EXPECT_EQ(Edit("Edit3")->geometry(), QRect(8, 96, 305, 21));
  EXPECT_EQ(Focused(), "Edit1");
  EXPECT_EQ(Edit("Edit1")->selectedText(), "Program 1");
  EXPECT_EQ(Count()->text(), "5");
  EXPECT_EQ(Button("BitBtn1")->text(), "OK");
  // The layout's face is missing here; its stand-in with the same widths
  // (fonts-liberation, of the run set) is used, at the layout's height.
  for (QWidget* control :
       std::initializer_list<QWidget*>{window, Edit("Edit1"), Button("BitBtn1")}) {
    EXPECT_EQ(QFontInfo(control->font()).family(), "Liberation Sans")
        << control->objectName().toStdString();
    EXPECT_EQ(QFontInfo(control->font()).pixelSize(), 11) << control->objectName().toStdString();
  }
}

TEST_F(NewUserWidgetsTest, TabAndShiftTabWrapAndSkipDisabledBoxes) {
  // There are eight stops, five edit boxes, the count field and two buttons, so the eighth Tab
  // comes back to Edit1.
  QStringList order;
  for (int i = 0; i < 8; ++i) {
    // Each key goes to whatever has the focus now, since the Tab before has moved it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order << Focused();
  }
  EXPECT_EQ(order.join(' ').toStdString(),
            "Edit2 Edit3 Edit4 Edit5 SpinEdit1 BitBtn1 BitBtn2 Edit1");
  QTest::keyClick(Edit("Edit1"), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Focused(), "BitBtn2");

  Count()->setFocus(Qt::OtherFocusReason);
  QTest::keyClicks(Count(), "2");  // the whole text was selected: "2" replaces it
  EXPECT_EQ(Count()->text(), "2");
  EXPECT_THAT(Enabled(), ElementsAre(true, true, false, false, false));
  // Going back from the count field, the boxes 5, 4 and 3 are disabled and passed over, which
  // leaves Edit2 as the next stop.
  QTest::keyClick(Count(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Focused(), "Edit2");
  EXPECT_EQ(Edit("Edit2")->selectedText(), "Program 2");
}

// The edge of a control as drawn: where the style draws an edit box's focus
// frame, away from the text, its selection and the cursor.
QImage Edge(QWidget* control) {
  QImage drawn = control->grab().toImage();
  // The copy is there for its size and format; its pixels are blacked out and only a border two
  // pixels wide is put back. For a box of 305 by 21 that keeps columns 0, 1, 303 and 304 and rows
  // 0, 1, 19 and 20. Without this, selected text or a blinking cursor could make two pictures
  // differ although the frame is the same.
  QImage edge = drawn.copy();
  edge.fill(Qt::black);
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      bool at_edge = x < 2 || y < 2 || x >= drawn.width() - 2 || y >= drawn.height() - 2;
      if (at_edge) edge.setPixel(x, y, drawn.pixel(x, y));
    }
  }
  return edge;
}

TEST_F(NewUserWidgetsTest, WhereTheFocusIsShowsAndTheFocusedButtonTakesTheDefaultLook) {
  QPushButton* ok = Button("BitBtn1");
  QPushButton* cancel = Button("BitBtn2");
  // As drawn with the focus in Edit1: neither button focused, OK the default.
  const QImage ok_plain = ok->grab().toImage();
  // These pictures must be taken before the focus moves, as every later comparison is against
  // them.
  const QImage cancel_plain = cancel->grab().toImage();
  const QImage edit2_plain = Edge(Edit("Edit2"));
  EXPECT_TRUE(ok->isDefault());
  EXPECT_FALSE(cancel->isDefault());

  frmNewUser->Edit2->SetFocus();  // the core's own move
  EXPECT_NE(Edge(Edit("Edit2")), edit2_plain) << "Edit2 shows no focus frame";

  // From Edit2 the five steps are Edit3, Edit4, Edit5, SpinEdit1 and BitBtn1.
  for (int i = 0; i < 5; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(Focused(), "BitBtn1");
  EXPECT_TRUE(ok->isDefault());
  // OK was the default button in `ok_plain` as well, so the difference has to come from the focus.
  EXPECT_NE(ok->grab().toImage(), ok_plain) << "OK shows no focus mark after Tab";

  QTest::keyClick(ok, Qt::Key_Tab);
  ASSERT_EQ(Focused(), "BitBtn2");
  EXPECT_TRUE(cancel->isDefault()) << "Enter presses Cancel now";
  EXPECT_FALSE(ok->isDefault());
  // Now OK has neither the focus nor the default look, while `ok_plain` shows it with the look:
  // equal pictures would mean the look had stayed.
  EXPECT_NE(ok->grab().toImage(), ok_plain) << "OK keeps the default look";
  EXPECT_NE(cancel->grab().toImage(), cancel_plain) << "Cancel shows neither mark nor look";

  QTest::keyClick(cancel, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Focused(), "BitBtn1");
  EXPECT_TRUE(ok->isDefault());
  EXPECT_FALSE(cancel->isDefault());
  EXPECT_EQ(cancel->grab().toImage(), cancel_plain) << "Cancel is drawn as before";

  frmNewUser->BitBtn2->SetFocus();
  EXPECT_TRUE(cancel->isDefault());
  EXPECT_NE(cancel->grab().toImage(), cancel_plain);
  QTest::mouseClick(Edit("Edit4"), Qt::LeftButton);
  EXPECT_TRUE(ok->isDefault()) << "with the focus in an edit box OK has the look again";
  EXPECT_FALSE(cancel->isDefault());
  EXPECT_EQ(ok->grab().toImage(), ok_plain);
}

TEST_F(NewUserWidgetsTest, OkDrawsItsGlyphLeftOfTheCaptionAndBothGreyedWhenDisabled) {
  QPushButton* ok = Button("BitBtn1");
  const QImage enabled = ok->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ok->setEnabled(false);
  const QImage disabled = ok->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ok->setEnabled(true);

  // Grows to the smallest rectangle round all pixels of the two greens; the later loops use it to
  // find the same place in the disabled picture.
  QRect glyph;
  for (int y = 0; y < enabled.height(); ++y) {
    for (int x = 0; x < enabled.width(); ++x) {
      // The mask drops the alpha byte, so that the comparison is of colour alone.
      QRgb pixel = enabled.pixel(x, y) & 0xffffff;
      if (pixel == 0x00ff00 || pixel == 0x008000) glyph |= QRect(x, y, 1, 1);
    }
  }
  ASSERT_FALSE(glyph.isEmpty()) << "the check mark is drawn";
  EXPECT_LT(glyph.right(), ok->width() / 2) << "left of the caption";
  // The glyph (18 pixels square) and the caption 4 pixels apart, the pair
  // centred: in the check mark, light green inside, dark green at its edge.
  const int glyph_x = (ok->width() - (18 + 4 + ok->fontMetrics().horizontalAdvance("OK"))) / 2;
  // The same centring as across: the height left over by the 18 pixels of the glyph is split
  // evenly above and below.
  const int glyph_y = (ok->height() - 18) / 2;
  EXPECT_EQ(enabled.pixel(glyph_x + 7, glyph_y + 13) & 0xffffff, 0x00ff00u);
  EXPECT_EQ(enabled.pixel(glyph_x + 6, glyph_y + 13) & 0xffffff, 0x008000u);

  int greys = 0;
  int greens = 0;
  for (int y = glyph.top(); y <= glyph.bottom(); ++y) {
    for (int x = glyph.left(); x <= glyph.right(); ++x) {
      QRgb pixel = disabled.pixel(x, y) & 0xffffff;
      greys += pixel == 0x808080;
      greens += pixel == 0x00ff00 || pixel == 0x008000;
    }
  }
  EXPECT_EQ(greens, 0) << "disabled, the glyph's disabled half is drawn";
  EXPECT_GT(greys, 5);

  // Gives the darkest grey level, 0 to 255, right of the check mark. The margins of 4 rows above
  // and below and 6 columns at the right keep the button's frame out, which would otherwise count
  // as the darkest pixel.
  auto darkest_caption = [&](const QImage& image) {
    int darkest = 255;
    for (int y = 4; y < image.height() - 4; ++y) {
      for (int x = glyph.right() + 2; x < image.width() - 6; ++x) {
        darkest = std::min(darkest, qGray(image.pixel(x, y)));
      }
    }
    return darkest;
  };
  EXPECT_LT(darkest_caption(enabled), 80) << "the caption is drawn in the text colour";
  // Compared with the enabled caption instead of a fixed colour: a darkest level of 30 when
  // enabled, for example, asks for more than 70 when disabled.
  EXPECT_GT(darkest_caption(disabled), darkest_caption(enabled) + 40) << "greyed when disabled";
}

TEST_F(NewUserWidgetsTest, AssistiveTechnologySeesEveryControlNamedAndInItsRole) {
  auto seen = [](QObject* object) { return QAccessible::queryAccessibleInterface(object); };
  QAccessibleInterface* dialog = seen(window);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->role(), QAccessible::Dialog);
  EXPECT_EQ(dialog->text(QAccessible::Name), "New User");

  const struct {
    QWidget* control;
    QAccessible::Role role;
    const char* name;
  } kControls[] = {
      {Edit("Edit1"), QAccessible::EditableText, "Command of program 1"},
      {Edit("Edit2"), QAccessible::EditableText, "Command of program 2"},
      {Edit("Edit3"), QAccessible::EditableText, "Command of program 3"},
      {Edit("Edit4"), QAccessible::EditableText, "Command of program 4"},
      {Edit("Edit5"), QAccessible::EditableText, "Command of program 5"},
      {Count(), QAccessible::SpinBox, "Number of Programs"},
      {Count()->UpButton(), QAccessible::Button, "Up"},
      {Count()->DownButton(), QAccessible::Button, "Down"},
      {window->findChild<QLabel*>("Number"), QAccessible::StaticText, "Number of Programs"},
      {Button("BitBtn1"), QAccessible::Button, "OK"},
      {Button("BitBtn2"), QAccessible::Button, "Cancel"},
  };
  // Null checks come first and stop the test, because the lines after them read through both
  // pointers.
  for (const auto& c : kControls) {
    ASSERT_TRUE(c.control) << c.name;
    QAccessibleInterface* control = seen(c.control);
    ASSERT_TRUE(control) << c.name;
    EXPECT_EQ(control->role(), c.role) << c.name;
    EXPECT_EQ(control->text(QAccessible::Name), c.name);
  }

  QAccessibleInterface* count = seen(Count());
  // Each relation is a pair of the related object's interface and the kind of relation, so `first`
  // leads to the label widget itself.
  auto labels = count->relations(QAccessible::Label);
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0].first->object(), window->findChild<QLabel*>("Number"));
  QAccessibleValueInterface* value = count->valueInterface();
  ASSERT_TRUE(value);
  EXPECT_EQ(value->minimumValue().toInt(), 1);
  EXPECT_EQ(value->maximumValue().toInt(), 5);
  EXPECT_EQ(value->currentValue().toInt(), 5);
  QTest::mouseClick(Count()->DownButton(), Qt::LeftButton);
  // The interface fetched before the click gives the new count, so the value is read live from the
  // field.
  EXPECT_EQ(value->currentValue().toInt(), 4);
  EXPECT_EQ(count->childCount(), 2) << "the step buttons";

  // Goes round the keyboard and the step buttons, so it shows that the enabling rule hangs on the
  // change of the text and not on the way it was made.
  value->setCurrentValue(2);  // as a screen reader sets it: the enabling rule runs
  EXPECT_EQ(Count()->text(), "2");
  EXPECT_THAT(Enabled(), ElementsAre(true, true, false, false, false));
}

TEST_F(NewUserWidgetsTest, CountFieldFiltersTypingAndKeepsEnterAndEsc) {
  // The point lies near the left end, in the text part; the step buttons are at the right end and
  // a click there would change the count.
  QTest::mouseClick(Count(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(Focused(), "SpinEdit1");
  QTest::keyClicks(Count(), "a ,");
  EXPECT_EQ(Count()->text(), "5") << "letters, blanks and other signs are rejected";
  // Return in an edit box confirms and Esc there cancels; in the count field neither may reach the
  // buttons, hence no file and no box.
  QTest::keyClick(Count(), Qt::Key_Return);
  QTest::keyClick(Count(), Qt::Key_Escape);
  EXPECT_EQ(Read("First", "First"), "<missing>");
  EXPECT_TRUE(boxes.empty());
  // End and Backspace remove the "5", and the "0" typed after it stands until Tab leaves the
  // field. Leaving pulls it up to 1, and that change runs the enabling rule again.
  QTest::keyClick(Count(), Qt::Key_End);
  QTest::keyClick(Count(), Qt::Key_Backspace);
  QTest::keyClicks(Count(), "0");
  QTest::keyClick(Count(), Qt::Key_Tab);
  EXPECT_EQ(Count()->text(), "1");
  EXPECT_THAT(Enabled(), ElementsAre(true, false, false, false, false));
}

TEST_F(NewUserWidgetsTest, StepKeysAndButtonsStepWithinOneToFive) {
  QTest::mouseClick(Count()->DownButton(), Qt::LeftButton);
  EXPECT_EQ(Focused(), "SpinEdit1") << "pressing a step button moves the focus to the field";
  EXPECT_EQ(Count()->text(), "4");
  QTest::keyClick(Count(), Qt::Key_Down);
  EXPECT_EQ(Count()->text(), "3");
  QTest::mouseClick(Count()->UpButton(), Qt::LeftButton);
  // From 3 the click gives 4 and this key 5; the next key would give 6 and is held at 5.
  QTest::keyClick(Count(), Qt::Key_Up);
  QTest::keyClick(Count(), Qt::Key_Up);
  EXPECT_EQ(Count()->text(), "5");
  EXPECT_THAT(Enabled(), ElementsAre(true, true, true, true, true));
  // Both times are in milliseconds: a held button waits 400 before its first repeat, then steps
  // every 100.
  EXPECT_EQ(Count()->UpButton()->autoRepeatDelay(), 400);
  EXPECT_EQ(Count()->UpButton()->autoRepeatInterval(), 100);
}

/// Whether `picture` is drawn, pixel for pixel, somewhere in `drawn`.
bool Shows(const QImage& drawn, const QImage& picture) {
  const QImage in = drawn.convertToFormat(QImage::Format_RGB32);
  const QImage wanted = picture.convertToFormat(QImage::Format_RGB32);
  // Tries every position at which the whole picture fits and leaves a position at its first
  // differing pixel. A picture larger than `drawn` is never found, but an empty one matches at
  // once, since it has no pixel that could differ.
  for (int top = 0; top + wanted.height() <= in.height(); ++top) {
    for (int left = 0; left + wanted.width() <= in.width(); ++left) {
      bool same = true;
      for (int y = 0; same && y < wanted.height(); ++y) {
        for (int x = 0; same && x < wanted.width(); ++x) {
          same = in.pixel(left + x, top + y) == wanted.pixel(x, y);
        }
      }
      if (same) return true;
    }
  }
  return false;
}

TEST_F(NewUserWidgetsTest, TheStepButtonsShowTheirPicturesUpOverDown) {
  QToolButton* up = Count()->UpButton();
  QToolButton* down = Count()->DownButton();
  const QImage up_picture = PictureResource("SPINUP").toImage();
  const QImage down_picture = PictureResource("SPINDOWN").toImage();
  // An empty picture would make the next check pass without proving anything.
  ASSERT_FALSE(up_picture.isNull());
  EXPECT_TRUE(Shows(up->grab().toImage(), up_picture));
  EXPECT_TRUE(Shows(down->grab().toImage(), down_picture));
  EXPECT_FALSE(Shows(up->grab().toImage(), down_picture)) << "each its own";
  EXPECT_LT(up->geometry().bottom(), down->geometry().top()) << "up over down";
  // `QRect::right()` is the last column inside the rectangle, so a button flush with the edge ends
  // at width - 1.
  EXPECT_EQ(up->geometry().right(), Count()->width() - 1) << "at the field's right end";
}

TEST_F(NewUserWidgetsTest, TheLabelNeverTakesTheFocus) {
  QLabel* label = window->findChild<QLabel*>("Number");
  ASSERT_TRUE(label);
  QTest::mouseClick(label, Qt::LeftButton);
  EXPECT_EQ(Focused(), "Edit1");
}

TEST_F(NewUserWidgetsTest, OkWritesTheSettingsFileShowsTheMessageAndQuits) {
  QTest::keyClicks(Edit("Edit1"), "/usr/bin/first");
  QTest::keyClick(Edit("Edit1"), Qt::Key_Tab);
  // Tab has selected the whole text of Edit2, so a single Delete empties the box.
  QTest::keyClick(Edit("Edit2"), Qt::Key_Delete);
  Count()->setFocus(Qt::OtherFocusReason);
  QTest::keyClicks(Count(), "9");
  QTest::mouseClick(Button("BitBtn1"), Qt::LeftButton);  // leaving turns "9" into "5" first

  EXPECT_EQ(Read("First", "First"), "No");
  EXPECT_EQ(Read("Next", "Program"), "0");
  // Total is the number of the last slot, not the count: five programs are slots 0 to 4.
  EXPECT_EQ(Read("Programs", "Total"), "4");
  EXPECT_EQ(Read("Programs", "0"), "/usr/bin/first");
  EXPECT_EQ(Read("Programs", "1"), "") << "an emptied box is written empty";
  EXPECT_EQ(Read("Programs", "4"), "Program 5");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Tolvane loader");
  EXPECT_EQ(boxes[0].buttons, BoxButtons::kOkCancel);
  // OK only asks for the end; the application counts as terminated once `Run` has dealt with the
  // request.
  EXPECT_EQ(application.Terminated(), false);
  application.Run();
  EXPECT_TRUE(application.Terminated()) << "the quit request was pending";
}

TEST_F(NewUserWidgetsTest, ABoxTakesAPastedCommandOfAnyLengthAndOkWritesItWhole) {
  // 40011 characters in all, beyond the 32767 at which a `QLineEdit` stops by default, so the box
  // must have had its limit raised.
  const std::string command = "/opt/tools/" + std::string(40000, 'x');
  QApplication::clipboard()->setText(QString::fromStdString(command));
  ASSERT_EQ(Focused(), "Edit1");
  QTest::keyClick(Edit("Edit1"), Qt::Key_V, Qt::ControlModifier);  // replaces the selected text
  EXPECT_EQ(frmNewUser->Edit1->Text().size(), command.size()) << "the box holds the whole command";
  QTest::mouseClick(Button("BitBtn1"), Qt::LeftButton);
  // Looks in the raw file, with the key before the command and the line end after it, so that a
  // shortened value cannot match.
  EXPECT_NE(TempDir::ReadFile(path).find("0=" + command + "\n"), std::string::npos)
      << "the settings file holds the whole command";
}

TEST_F(NewUserWidgetsTest, WhileTheClosingMessageIsUpTheWindowTakesNoInput) {
  backend.SetMessageBoxHandler({});  // the real message box
  QWidget* shown = nullptr;
  // Refers to itself by reference to try again every 10 ms, so it has to stay in scope until the
  // box is closed; the key press that opens the box returns only after that.
  std::function<void()> while_up = [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr || !QTest::qWaitForWindowExposed(box, 0)) {
      QTimer::singleShot(10, while_up);  // until the box is up
      return;
    }
    shown = box;
    // Typed into the New User window as the window system delivers it.
    QTest::keyClick(window->windowHandle(), Qt::Key_X);
    // Aimed at Cancel in window coordinates. Sent to the window's handle, the click passes through
    // Qt's check for a modal window, which an event sent straight to the button would skip.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      Button("BitBtn2")->mapTo(window, QPoint(5, 5)));
    // Closes the box and with it the wait inside the key press that confirmed; without it the test
    // would hang.
    QTest::keyClick(box, Qt::Key_Escape);
  };
  // Has to be queued before the Return key, because nothing after that line runs while the box is
  // up.
  QTimer::singleShot(0, while_up);
  ASSERT_EQ(Focused(), "Edit1");
  QTest::keyClick(Edit("Edit1"), Qt::Key_Return);  // confirms: the closing message

  ASSERT_NE(shown, nullptr) << "the message box was shown";
  EXPECT_EQ(Edit("Edit1")->text(), "Program 1") << "a key reached the window behind the box";
  EXPECT_EQ(Read("Programs", "0"), "Program 1");
}

TEST_F(NewUserWidgetsTest, EnterInAnEditConfirmsAndEscCancels) {
  QTest::keyClick(Edit("Edit3"), Qt::Key_Escape);
  EXPECT_EQ(Read("First", "First"), "<missing>") << "Cancel writes nothing";
  // Cancel has asked for the end, but `Run` has not been called, so the same window can go on to
  // the Enter check.
  EXPECT_TRUE(window->isVisible());
  QTest::keyClick(Edit("Edit3"), Qt::Key_Enter);
  EXPECT_EQ(Read("First", "First"), "No");
}

TEST_F(NewUserWidgetsTest, AWriteThatFailsIsShownAndTheWindowStaysUsable) {
  // The folder in this path does not exist, so the file cannot be created.
  path = folder.File("missing-folder/tolvane-loader.ini");
  QTest::mouseClick(Button("BitBtn1"), Qt::LeftButton);
  // Exactly one box: the error is shown and the closing message is not.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Unable to write to " + path + ".");
  // This is the title given in `SetUp`, with a capital L; the closing message has its own caption,
  // "Tolvane loader".
  EXPECT_EQ(boxes[0].caption, "Tolvane Loader");
  EXPECT_EQ(boxes[0].icon, BoxIcon::kStop);
  EXPECT_TRUE(window->isVisible());
  QTest::keyClick(Edit("Edit1"), Qt::Key_Tab);
  EXPECT_EQ(Focused(), "Edit2");
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
