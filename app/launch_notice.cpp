/*
 * Words a failed launch twice from the same command and reason: first as plain text on the stream,
 * then, escaped, as the body handed to the notifier.
 */
#include "app/launch_notice.h"

namespace {

// Notification servers may read the body as markup.
std::string MarkupEscaped(const std::string& text) {
  std::string escaped;
  // One pass over the input, so the ampersand of an added entity is not escaped again: "<&"
  // becomes "&lt;&amp;".
  for (char c : text) {
    if (c == '&') {
      escaped += "&amp;";
    } else if (c == '<') {
      escaped += "&lt;";
    } else if (c == '>') {
      escaped += "&gt;";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace

void TellLaunchCannotStart(const std::string& command_text, const std::string& reason,
                           std::ostream& errors, DesktopNotifier& notifier) {
  // The command goes out unescaped; std::endl flushes the line before the notifier is called.
  errors << "tolvane-loader: cannot start \"" << command_text << "\": " << reason
         << "; to change your programs, run tolvane-loader --setup" << std::endl;
  notifier.Notify("Tolvane Loader could not start a program",
                  MarkupEscaped("\"" + command_text + "\" cannot start: " + reason +
                                ".\nTo change your programs, choose \"Change programs…\" in the "
                                "menu entry of Tolvane Loader, or run tolvane-loader --setup."));
}
