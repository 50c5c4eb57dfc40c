/*
 * Checks the notice's wording with a string stream in place of standard error and a notifier that
 * only records, so no session bus is needed.
 */
#include "app/launch_notice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class RecordingNotifier : public DesktopNotifier {
 public:
  void Notify(const std::string& summary, const std::string& body) override {
    // Joined into one string, so a substring match does not tell whether the summary or the body
    // held the text.
    notifications.push_back(summary + "|" + body);
  }
  std::vector<std::string> notifications;
};

TEST(LaunchNotice, OneLineOnStandardErrorAndOneNotificationNamingTheCommandAndTheWayToChangeIt) {
  std::ostringstream errors;
  RecordingNotifier notifier;
  TellLaunchCannotStart("/opt/mail/bin/mail", "no such file", errors, notifier);
  EXPECT_EQ(errors.str(),
            "tolvane-loader: cannot start \"/opt/mail/bin/mail\": no such file; to change your "
            "programs, run tolvane-loader --setup\n");
  // Stops the test on an empty list, before element 0 is read.
  ASSERT_EQ(notifier.notifications.size(), 1u);
  EXPECT_THAT(notifier.notifications[0], HasSubstr("\"/opt/mail/bin/mail\" cannot start"));
  EXPECT_THAT(notifier.notifications[0], HasSubstr("--setup"));
  EXPECT_THAT(notifier.notifications[0], HasSubstr("Change programs…"));
}

TEST(LaunchNotice, TheNotificationBodyEscapesWhatAServerWouldReadAsMarkup) {
  std::ostringstream errors;
  RecordingNotifier notifier;
  TellLaunchCannotStart("a<b>&c", "no such file", errors, notifier);
  // The ampersand must be escaped once: replacing it after the brackets would give "a&amp;lt;b"
  // instead.
  EXPECT_THAT(notifier.notifications[0], HasSubstr("a&lt;b&gt;&amp;c"));
  EXPECT_THAT(notifier.notifications[0], Not(HasSubstr("<b>")));
  EXPECT_THAT(errors.str(), HasSubstr("\"a<b>&c\"")) << "the terminal line is plain text";
}

}  // namespace
