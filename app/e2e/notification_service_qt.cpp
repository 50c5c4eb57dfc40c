// A stand-in for the desktop's notification service on a private session
// bus: owns org.freedesktop.Notifications, answers Notify and appends each
// notification to the file named by its argument, as "app|summary|body".
// Once it owns the name it writes "ready" there, so a test can wait for it.
// With "--never-answer" after the file it notes each Notify as
// "asked|app|summary|body" and never answers it: a service that hangs.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTextStream>
#include <QVariantMap>

class Notifications : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  Notifications(QString log, bool never_answer)
      : log_(std::move(log)), never_answer_(never_answer) {}
  void Append(const QString& line) {
    QFile file(log_);
    if (file.open(QIODevice::Append)) QTextStream(&file) << line << '\n';
  }

 public slots:
  uint Notify(const QString& app_name, uint, const QString&, const QString& summary,
              const QString& body, const QStringList&, const QVariantMap&, int) {
    const QString line = app_name + "|" + summary + "|" + QString(body).replace('\n', ' ');
    if (never_answer_) {
      setDelayedReply(true);  // and no reply follows
      Append("asked|" + line);
      return 0;
    }
    Append(line);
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
  bool never_answer_;
  uint last_id_ = 0;
};

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc < 2) return 2;
  Notifications service(QString::fromLocal8Bit(argv[1]),
                        argc > 2 && QString(argv[2]) == "--never-answer");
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
