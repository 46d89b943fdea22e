/*
 * Answers the desktop notification interface on a given bus, keeps a record of each Notify call
 * and sends action signals on request. Calls from the bus run on the service object's thread while
 * the recorder's methods read from their caller's thread, so a mutex guards the list. The
 * connection is looked up by one fixed name, so a process has room for one recorder at a time.
 */
#include "platform/shell/qt/notification_recorder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <mutex>

namespace quorin::shell::qt {

namespace {

const QString service_name = "org.freedesktop.Notifications";
const QString service_path = "/org/freedesktop/Notifications";
const QString connection_name = "quorin-notification-recorder";

}  // namespace

class RecordingService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  std::vector<RecordedNotification> shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 public Q_SLOTS:
  uint Notify(const QString&, uint replaces, const QString&, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap&, int) {
    std::lock_guard lock(mutex_);
    // A new notice takes the next id, counted from 1, and a replacement keeps the id it names.
    // Calls with replaces 0, 1 and 0 give the ids 1, 1 and 2 and leave three records, since a
    // replacement is added and overwrites nothing.
    RecordedNotification shown{replaces != 0 ? replaces : ++last_, summary.toStdString(), body.toStdString(), {}};
    for (const auto& action : actions) shown.actions.push_back(action.toStdString());
    shown_.push_back(std::move(shown));
    return shown_.back().id;
  }
  void CloseNotification(uint) {}
  // Without "body-markup" in this list, notify_from_page sends its body unescaped to this service.
  QStringList GetCapabilities() { return {"actions", "body"}; }

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedNotification> shown_;
  unsigned last_ = 0;
};

struct NotificationRecorder::Inner {
  QThread thread;
  std::unique_ptr<RecordingService> service = std::make_unique<RecordingService>();

  ~Inner() {
    // The bus is cut off first so that no further call reaches the service; the thread has ended
    // before the members, service first, are destroyed.
    QDBusConnection::disconnectFromBus(connection_name);
    thread.quit();
    thread.wait();
  }
};

std::expected<std::unique_ptr<NotificationRecorder>, std::string> NotificationRecorder::start(
    const std::string& bus_address) {
  auto inner = std::make_unique<Inner>();
  inner->thread.start();
  inner->service->moveToThread(&inner->thread);
  auto connection = QDBusConnection::connectToBus(QString::fromStdString(bus_address), connection_name);
  if (!connection.isConnected()) return std::unexpected("the bus refused the recorder");
  // The object is registered before the name, so whoever finds the name on the bus finds the
  // object behind it too.
  if (!connection.registerObject(service_path, inner->service.get(), QDBusConnection::ExportAllSlots)) {
    return std::unexpected("the recorder's object was not registered");
  }
  if (!connection.registerService(service_name)) return std::unexpected("the recorder did not get its name");
  return std::unique_ptr<NotificationRecorder>(new NotificationRecorder(std::move(inner)));
}

NotificationRecorder::NotificationRecorder(std::unique_ptr<Inner> inner) : inner_(std::move(inner)) {}
NotificationRecorder::~NotificationRecorder() = default;

std::vector<RecordedNotification> NotificationRecorder::shown() const { return inner_->service->shown(); }

void NotificationRecorder::invoke_action(unsigned id, const std::string& action) const {
  auto signal = QDBusMessage::createSignal(service_path, service_name, "ActionInvoked");
  // An unsigned and a string make the signature "us", which the listeners check for.
  signal << id << QString::fromStdString(action);
  QDBusConnection(connection_name).send(signal);
}

}  // namespace quorin::shell::qt

#include "notification_recorder.moc"
