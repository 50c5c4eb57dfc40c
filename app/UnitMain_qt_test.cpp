// A first start on the real Qt back end: the New User window becomes the
// main window, the Loading window comes in front of it, and only closing
// the New User window ends the message loop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "app/UnitMain.h"
#include "settings/date_format.h"
#include "settings/profile_store.h"
#include "settings/testing/fake_clock.h"
#include "settings/testing/temp_dir.h"
#include "setup/NewUnit.h"
#include "toolkit/application.h"
#include "toolkit/qt/qt_backend.h"

namespace {

QWidget* FindWindow(const char* name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->objectName() == name) return top;
  }
  return nullptr;
}

class FirstStartTest : public ::testing::Test {
 protected:
  TempDir folder;
  std::string path = folder.File("tolvane-loader.ini");
  FakeClock clock{{2024, 3, 5}};
  DateFormatSettings format;
  SettingsContext context{SystemProfileStore(), format, clock};
  SettingsAccess settings{[this] { return path; }, context};
  QtBackend backend;
  TApplication application{backend};
  std::vector<std::string> launches;
  std::unique_ptr<DecisionGuard> guard = SystemDecisionGuard();

  void Start() {
    application.SetTitle("Tolvane Loader");
    application.CreateForm(
        frmMain, settings, [this](const std::string& text) { launches.push_back(text); }, *guard);
  }
};

TEST_F(FirstStartTest, TheNewUserWindowIsMainAndTheLoadingWindowOnlyHides) {
  Start();
  QWidget* loading = FindWindow("frmMain");
  QWidget* new_user = FindWindow("frmNewUser");
  ASSERT_TRUE(loading && new_user);
  EXPECT_EQ(application.MainForm(), frmNewUser);
  EXPECT_EQ(loading->windowTitle(), "Loading");
  EXPECT_EQ(loading->frameGeometry().topLeft(), QPoint(192, 107));
  EXPECT_EQ(loading->frameGeometry().size(), QSize(414, 61));
  EXPECT_TRUE(QTest::qWaitForWindowActive(loading)) << "the Loading window comes in front";
  EXPECT_TRUE(new_user->isVisible());
  EXPECT_TRUE(launches.empty());

  // The quit request, if any, would end the loop at once; a close of the
  // Loading window must not issue one.
  loading->close();
  EXPECT_FALSE(loading->isVisible());
  EXPECT_TRUE(new_user->isVisible());

  QMetaObject::invokeMethod(
      QApplication::instance(),
      [] {
        QTest::mouseClick(FindWindow("frmNewUser")->findChild<QPushButton*>("BitBtn2"),
                          Qt::LeftButton);
      },
      Qt::QueuedConnection);
  application.Run();
  EXPECT_TRUE(application.Terminated());
  EXPECT_EQ(FindWindow("frmNewUser"), nullptr) << "destroyed after the loop";
  EXPECT_EQ(SystemProfileStore().Read(path, "First", "First", "<missing>"), "<missing>");
}

TEST_F(FirstStartTest, AnOrdinaryStartEndsByItselfAtTheFirstTurn) {
  SystemProfileStore().Write(path, "First", "First", "No");
  SystemProfileStore().Write(path, "Programs", "0", "/usr/bin/first");
  Start();
  EXPECT_EQ(launches, std::vector<std::string>{"/usr/bin/first"});
  EXPECT_EQ(application.MainForm(), frmMain);
  EXPECT_TRUE(FindWindow("frmMain")->isVisible());
  application.Run();
  EXPECT_TRUE(application.Terminated());
}

}  // namespace
