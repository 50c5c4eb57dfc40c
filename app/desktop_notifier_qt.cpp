#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdlib>
#include <filesystem>

#include "app/desktop_notifier.h"

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
// The service answers at once; this bounds the whole wait for one that hangs.
constexpr int kReplyTimeoutMs = 1000;

// Only a bus that is there: with no address, the D-Bus library would start
// a bus of its own (autolaunch) for this one message.
bool SessionBusIsNamed() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ignored;
  return runtime != nullptr && *runtime != '\0' &&
         std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", ignored);
}

class SessionBus : public DesktopNotifier {
 public:
  void Notify(const std::string& summary, const std::string& body) override {
    if (!SessionBusIsNamed()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage notify = QDBusMessage::createMethodCall(kService, "/org/freedesktop/Notifications",
                                                         kService, "Notify");
    // A service that is only activatable is not started for this message:
    // where none runs, the bus answers at once that there is none.
    notify.setAutoStartService(false);
    notify << QString("Tolvane Loader") << 0u << QString("tolvane-loader")
           << QString::fromUtf8(summary) << QString::fromUtf8(body) << QStringList()
           << QVariantMap() << -1;
    // One call, so one wait: the answer makes sure the message has left
    // before the launcher ends, which it does right after.
    bus.call(notify, QDBus::Block, kReplyTimeoutMs);
  }
};

}  // namespace

DesktopNotifier& SessionBusNotifier() {
  static SessionBus notifier;
  return notifier;
}
