// A stand-in for the desktop's notification service on a private session
// bus: owns org.freedesktop.Notifications, answers Notify and appends each
// notification to the file named by its argument, as "app|summary|body".
// Once it owns the name it writes "ready" there, so a test can wait for it.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTextStream>
#include <QVariantMap>

class Notifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  explicit Notifications(QString log) : log_(std::move(log)) {}
  void Append(const QString& line) {
    QFile file(log_);
    if (file.open(QIODevice::Append)) QTextStream(&file) << line << '\n';
  }

 public slots:
  uint Notify(const QString& app_name, uint, const QString&, const QString& summary,
              const QString& body, const QStringList&, const QVariantMap&, int) {
    Append(app_name + "|" + summary + "|" + QString(body).replace('\n', ' '));
    return ++last_id_;
  }
  QStringList GetCapabilities() { return {"body"}; }
  QString GetServerInformation(QString& vendor, QString& version, QString& spec_version) {
    vendor = "tests";
    version = spec_version = "1.2";
    return "stand-in";
  }

 private:
  QString log_;
  uint last_id_ = 0;
};

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc < 2) return 2;
  Notifications service(QString::fromLocal8Bit(argv[1]));
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.registerObject("/org/freedesktop/Notifications", &service,
                          QDBusConnection::ExportAllSlots) ||
      !bus.registerService("org.freedesktop.Notifications")) {
    return 1;
  }
  service.Append("ready");
  return application.exec();
}

#include "notification_service_qt.moc"
