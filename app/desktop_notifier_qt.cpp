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
// The service answers at once; this bounds a service that hangs.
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
    // A service that is only activatable would be started for this message:
    // only one that runs is asked.
    QDBusMessage running =
        bus.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner")
                     << QString(kService),
                 QDBus::Block, kReplyTimeoutMs);
    if (running.type() != QDBusMessage::ReplyMessage || running.arguments().isEmpty() ||
        !running.arguments().first().toBool()) {
      return;
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(kService, "/org/freedesktop/Notifications",
                                                         kService, "Notify");
    notify << QString("Tolvane Loader") << 0u << QString("tolvane-loader")
           << QString::fromUtf8(summary) << QString::fromUtf8(body) << QStringList()
           << QVariantMap() << -1;
    // Waiting for the answer makes sure the message has left before the
    // launcher ends, which it does right after.
    bus.call(notify, QDBus::Block, kReplyTimeoutMs);
  }
};

}  // namespace

DesktopNotifier& SessionBusNotifier() {
  static SessionBus notifier;
  return notifier;
}
