#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#include "toolkit/errors.h"
#include "toolkit/platform_backend.h"
#include "toolkit/qt/qt_backend.h"

namespace {

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// Qt ends the process with an abort when it cannot reach the windowing
// system; the launcher ends with one line and exit code 1 instead, naming
// the first thing Qt complained about.
QString g_first_complaint;

void FatalToExit(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (g_first_complaint.isEmpty()) g_first_complaint = message.section('\n', 0, 0);
  if (type != QtFatalMsg) return;
  std::fprintf(stderr, "tolvane-loader: %s\n", qUtf8Printable(g_first_complaint));
  std::_Exit(1);
}

}  // namespace

std::unique_ptr<Backend> CreatePlatformBackend() {
  // Qt's own platform variables decide where it connects; with none of them
  // there is no display to connect to.
  if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    throw EWindowingError("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
  }
  QtMessageHandler previous = qInstallMessageHandler(FatalToExit);
  auto backend = std::make_unique<QtBackend>();
  qInstallMessageHandler(previous);
  return backend;
}
