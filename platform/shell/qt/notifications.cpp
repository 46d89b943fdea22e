/*
 * Sends notices to the desktop's notification service over two connections and brings its signals
 * back to the main thread. Toasts go through NotificationBus, whose Inner makes a private
 * connection on demand and puts the signal slots and the activation object on it each time. Page
 * notifications go over the default session connection, with Host mapping the page's ids to the
 * service's ids and those to the actions to run. Both roads share the cached answer on whether the
 * service reads markup in a body. State used from several threads sits under Inner's mutex, which
 * is released before handlers run and before a method call waits for its reply.
 */
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

#include "base/log.h"
#include "platform/shell/qt/host.h"
#include "platform/shell/qt/notification_bus.h"

namespace quorin::shell::qt {

namespace {

// The service's bus name is also its interface name, so this one constant serves for both.
const QString service = "org.freedesktop.Notifications";
const QString path = "/org/freedesktop/Notifications";
const QString default_action = "default";
// Bounds each blocking method call to the service, on either connection, so a service that hangs
// holds the caller for two seconds at most per call.
constexpr int call_limit_ms = 2000;

const QString toast_connection = "quorin-toasts";
const QString bus_service = "org.freedesktop.DBus";
const QString bus_path = "/org/freedesktop/DBus";
const QString activation_method = "ActivateToast";

std::string failure_of(const QDBusMessage& reply) {
  return (reply.errorName() + ": " + reply.errorMessage()).toStdString();
}

// A bus name as an object path and an interface name: dots part the elements, and what neither
// allows becomes "_".
QString element_safe(const std::string& name, QChar separator) {
  // With "/" as separator "org.demo.My-App" becomes "org/demo/My_App", and with "." it becomes
  // "org.demo.My_App". The loop goes byte by byte, so a letter of two UTF-8 bytes turns into two
  // underscores.
  QString out;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    out += plain ? QChar(c) : c == '.' ? separator : QChar('_');
  }
  return out;
}

// Read at each connection, so that a session bus that came later, or came again, is found.
QString session_bus_address() {
  // A variable that is set but empty counts as unset. The fallback is the socket "bus" in the
  // runtime directory: "/run/user/1000" gives "unix:path=/run/user/1000/bus", provided that file
  // exists. An empty result means that there is no session bus.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return {};
  const auto socket = std::filesystem::path(runtime) / "bus";
  std::error_code error;
  if (!std::filesystem::exists(socket, error)) return {};
  return QString::fromStdString("unix:path=" + socket.string());
}

// The service's signals come from another program: each is taken whole, and one of other types
// than its own is skipped and logged.
bool signed_as(const QDBusMessage& message, const char* signature) {
  if (message.signature() == QLatin1String(signature)) return true;
  log::to("app_lib::toasts")
      ->warn("[уведомления] {} службы уведомлений с типами «{}» вместо «{}» пропущен", message.member().toStdString(),
             message.signature().toStdString(), signature);
  return false;
}

// The notice's id and the signal's other argument (the action, or the reason of a closing).
std::optional<std::pair<uint, QVariant>> notice_signal(const QDBusMessage& message, const char* signature) {
  if (!signed_as(message, signature)) return std::nullopt;
  const auto args = message.arguments();
  // Both indexes rest on the signature check above, so a signature passed in has to name two
  // arguments, the first of them "u".
  return std::pair{args[0].toUInt(), args[1]};
}

// The slots that hear the service's two signals on `bus`.
void hear_service(QDBusConnection& bus, QObject* receiver) {
  // The slots are found by name at run time, so a receiver needs both of them with exactly these
  // signatures. They take the whole message, which leaves the check of the argument types to
  // notice_signal.
  bus.connect(service, path, service, "ActionInvoked", receiver, SLOT(action_invoked(QDBusMessage)));
  bus.connect(service, path, service, "NotificationClosed", receiver, SLOT(closed(QDBusMessage)));
}

}  // namespace

// The service's signals and the owner changes of its name; lives on the main thread.
class ServiceWatch : public QObject {
  Q_OBJECT
 public:
  explicit ServiceWatch(NotificationBus::Inner& inner) : inner_(inner) {}

 public Q_SLOTS:
  void action_invoked(const QDBusMessage& message);
  void closed(const QDBusMessage& message);
  void owner_changed(const QString& name, const QString& old_owner, const QString& new_owner);

 private:
  NotificationBus::Inner& inner_;
};

// The object that answers "ActivateToast(s)"; the argument goes on to the main thread.
class ActivationObject final : public QDBusVirtualObject {
 public:
  explicit ActivationObject(NotificationBus::Inner& inner) : inner_(inner) {}
  QString introspect(const QString&) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  NotificationBus::Inner& inner_;
};

// What the bus and its two helper objects share. The helpers hold a reference to it, so it has to
// stay at one address for as long as they live. The mutex is not recursive: connection() and
// call() take it themselves and must be entered without it.
struct NotificationBus::Inner {
  QString app_name;
  std::mutex mutex;  // everything below but the two objects
  // Says that a connection was made and set up, not that it is still alive; connection() asks the
  // connection itself for that.
  bool connected = false;
  std::optional<bool> body_markup;  // the service's capability, until its name changes hands
  ServiceSignals handlers;
  // The name, the interface and the function are kept after serve_activation returns, because
  // connection() registers the activator anew from them after a break.
  std::string activation_name;
  QString activation_interface;
  std::function<void(const std::string&)> activate;
  std::unique_ptr<ServiceWatch> watch;
  std::unique_ptr<ActivationObject> activation;

  // The connection, made again when it broke; the signals and the activator follow it.
  std::expected<QDBusConnection, std::string> connection() {
    std::lock_guard lock(mutex);
    QDBusConnection current(toast_connection);
    if (connected && current.isConnected()) return current;
    // Qt hands back the existing connection for a name already in use, so the broken one has to go
    // before its name can be used again.
    if (connected) QDBusConnection::disconnectFromBus(toast_connection);
    connected = false;
    // A new connection may lead to another notification service, so the old answer about markup no
    // longer counts.
    body_markup.reset();
    auto address = session_bus_address();
    if (address.isEmpty()) return std::unexpected("no session bus");
    auto made = QDBusConnection::connectToBus(address, toast_connection);
    if (!made.isConnected()) {
      // The reason is copied out before the failed connection is dropped and its name is free for
      // the next attempt.
      auto reason = made.lastError().message().toStdString();
      QDBusConnection::disconnectFromBus(toast_connection);
      return std::unexpected("no session bus" + (reason.empty() ? std::string() : ": " + reason));
    }
    hear_service(made, watch.get());
    // The match on the first argument limits these signals to changes of the notification
    // service's own name.
    made.connect(bus_service, bus_path, bus_service, "NameOwnerChanged", QStringList{service}, QString(), watch.get(),
                 SLOT(owner_changed(QString, QString, QString)));
    connected = true;
    // A refused activator does not fail the connection, since notices can be sent without it. A
    // caller who needs to know gets the result from serve_activation.
    if (activate) (void)register_activation(made);
    return made;
  }

  // The caller holds the mutex, as the name is read here.
  Status register_activation(QDBusConnection& bus) {
    const QString object_path = "/" + element_safe(activation_name, '/');
    // Clearing the path first makes the method repeatable: serve_activation runs it again right
    // after connection() has done so on a fresh connection.
    bus.unregisterObject(object_path);
    if (!bus.registerVirtualObject(object_path, activation.get())) {
      return std::unexpected("the activator's object was not registered");
    }
    if (!bus.registerService(QString::fromStdString(activation_name))) {
      return std::unexpected("the name " + activation_name +
                             " was not granted: " + bus.lastError().message().toStdString());
    }
    return {};
  }

  std::expected<QDBusMessage, std::string> call(const QString& method, const QList<QVariant>& arguments) {
    auto bus = connection();
    if (!bus) return std::unexpected(bus.error());
    auto message = QDBusMessage::createMethodCall(service, path, service, method);
    message.setArguments(arguments);
    auto reply = bus->call(message, QDBus::Block, call_limit_ms);
    // A call that ran into the time limit also comes back as an error message, so this one test
    // covers refusals and time-outs.
    if (reply.type() != QDBusMessage::ReplyMessage) return std::unexpected(failure_of(reply));
    return reply;
  }
};

void ServiceWatch::action_invoked(const QDBusMessage& message) {
  auto invoked = notice_signal(message, "us");
  if (!invoked) return;
  std::function<void(std::uint32_t, const std::string&)> handler;
  {
    std::lock_guard lock(inner_.mutex);
    // The handler is copied under the lock and called without it, so it may itself send or close a
    // notice, which takes the same mutex.
    handler = inner_.handlers.action_invoked;
  }
  if (handler) handler(invoked->first, invoked->second.toString().toStdString());
}

void ServiceWatch::closed(const QDBusMessage& message) {
  auto closing = notice_signal(message, "uu");
  if (!closing) return;
  std::function<void(std::uint32_t, std::uint32_t)> handler;
  {
    std::lock_guard lock(inner_.mutex);
    handler = inner_.handlers.closed;
  }
  if (handler) handler(closing->first, closing->second.toUInt());
}

// Another server may read markup differently.
void ServiceWatch::owner_changed(const QString& name, const QString&, const QString&) {
  if (name != service) return;
  std::lock_guard lock(inner_.mutex);
  inner_.body_markup.reset();
}

QString ActivationObject::introspect(const QString&) const {
  return "<interface name=\"" + inner_.activation_interface + "\"><method name=\"" + activation_method +
         "\"><arg name=\"launch\" type=\"s\" direction=\"in\"/></method></interface>";
}

bool ActivationObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  // Returning false tells Qt that the message was not handled, and the caller then gets Qt's own
  // error reply.
  if (message.member() != activation_method) return false;
  if (message.signature() != "s") {
    connection.send(message.createErrorReply(QDBusError::InvalidArgs, "ActivateToast takes one string"));
    return true;
  }
  // The reply goes out before the action is run, so the caller does not wait for the main thread.
  connection.send(message.createReply());
  auto launch = message.arguments().at(0).toString().toStdString();
  // The watch serves as the context object: the queued function runs on its thread and is dropped
  // if the watch is gone by then. The activation function is looked up only at that point, so one
  // replaced in the meantime is not called.
  QMetaObject::invokeMethod(
      inner_.watch.get(),
      [this, launch = std::move(launch)] {
        std::function<void(const std::string&)> activate;
        {
          std::lock_guard lock(inner_.mutex);
          activate = inner_.activate;
        }
        if (activate) activate(launch);
      },
      Qt::QueuedConnection);
  return true;
}

NotificationBus::NotificationBus(std::string app_name) : inner_(std::make_shared<Inner>()) {
  inner_->app_name = QString::fromStdString(app_name);
  inner_->watch = std::make_unique<ServiceWatch>(*inner_);
  inner_->activation = std::make_unique<ActivationObject>(*inner_);
}

NotificationBus::~NotificationBus() {
  // Waits for a connection that another thread is still making, so that it is closed as well.
  std::lock_guard lock(inner_->mutex);
  if (inner_->connected) QDBusConnection::disconnectFromBus(toast_connection);
}

std::expected<bool, std::string> NotificationBus::reads_body_markup() {
  {
    std::lock_guard lock(inner_->mutex);
    // The cached answer counts only while a connection is marked as made. The lock ends with this
    // block because call() takes it again.
    if (inner_->body_markup && inner_->connected) return *inner_->body_markup;
  }
  auto reply = inner_->call("GetCapabilities", {});
  if (!reply) return std::unexpected(reply.error());
  const auto arguments = reply->arguments();
  if (arguments.size() != 1 || !arguments[0].canConvert<QStringList>()) {
    return std::unexpected("the notification service listed no capabilities");
  }
  const bool markup = arguments[0].toStringList().contains("body-markup");
  std::lock_guard lock(inner_->mutex);
  inner_->body_markup = markup;
  return markup;
}

std::expected<std::uint32_t, std::string> NotificationBus::notify(const ServiceNotice& notice) {
  QStringList actions;
  for (const auto& action : notice.actions) actions << QString::fromStdString(action);
  QVariantMap hints;
  if (notice.suppress_sound) hints.insert("suppress-sound", true);
  if (!notice.desktop_entry.empty()) hints.insert("desktop-entry", QString::fromStdString(notice.desktop_entry));
  auto reply = inner_->call(
      "Notify", {inner_->app_name, QVariant::fromValue(uint{notice.replaces}), QString(),
                 QString::fromStdString(notice.summary), QString::fromStdString(notice.body), actions, hints, -1});
  if (!reply) return std::unexpected(reply.error());
  const auto arguments = reply->arguments();
  // The type is compared exactly, so an answer of another type is reported as a failure and not
  // converted into an id that names no notice.
  if (arguments.size() != 1 || arguments[0].metaType() != QMetaType::fromType<uint>()) {
    return std::unexpected("the notification service answered no id");
  }
  return arguments[0].toUInt();
}

Status NotificationBus::close(std::uint32_t id) {
  auto reply = inner_->call("CloseNotification", {QVariant::fromValue(uint{id})});
  if (!reply) return std::unexpected(reply.error());
  return {};
}

// Only stores the handlers and opens no connection; signals begin to arrive once another method
// has made one.
void NotificationBus::watch(ServiceSignals handlers) {
  std::lock_guard lock(inner_->mutex);
  inner_->handlers = std::move(handlers);
}

Status NotificationBus::serve_activation(const std::string& name, std::function<void(const std::string&)> activate) {
  {
    std::lock_guard lock(inner_->mutex);
    // Stored before connecting, so that a connection made now or later registers the activator. If
    // there is no bus yet, this call fails, but the next connection that succeeds still picks the
    // values up.
    inner_->activation_name = name;
    inner_->activation_interface = element_safe(name, '.');
    inner_->activate = std::move(activate);
  }
  auto bus = inner_->connection();
  if (!bus) return std::unexpected(bus.error());
  std::lock_guard lock(inner_->mutex);
  return inner_->register_activation(*bus);
}

std::expected<std::uint32_t, std::string> notify_from_page(NotificationBus& bus, const std::string& app_name,
                                                           std::uint32_t replaces, const Notification& notification) {
  // If the capabilities cannot be read, nothing is sent, since the body might then show up with
  // its markup interpreted or its escapes visible.
  auto markup = bus.reads_body_markup();
  if (!markup) return std::unexpected(markup.error());
  auto body = QString::fromStdString(notification.body);
  // For a service that reads markup "a < b" goes out as "a &lt; b" and is shown as written; any
  // other service would show the escape itself.
  if (*markup) body = body.toHtmlEscaped();
  QStringList actions;
  // The list holds pairs of an action's key and its label. The key comes back in "ActionInvoked",
  // where NotificationWatch compares it.
  if (notification.activated) actions << default_action << QString::fromUtf8("Открыть");
  QDBusInterface notifier(service, path, service, QDBusConnection::sessionBus());
  notifier.setTimeout(call_limit_ms);
  QDBusReply<uint> reply = notifier.call("Notify", QString::fromStdString(app_name), uint{replaces},
                                         QString::fromStdString(notification.icon),
                                         QString::fromStdString(notification.title), body, actions, QVariantMap(), -1);
  if (!reply.isValid()) return std::unexpected(reply.error().message().toStdString());
  return reply.value();
}

void NotificationWatch::action_invoked(const QDBusMessage& message) {
  auto invoked = notice_signal(message, "us");
  if (invoked && invoked->second.toString() == default_action) host_.notification_activated(invoked->first);
}

void NotificationWatch::closed(const QDBusMessage& message) {
  if (auto closing = notice_signal(message, "uu")) host_.notification_closed(closing->first);
}

bool Host::notifications_available() const {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  auto registered = bus.interface()->isServiceRegistered(service);
  // A service that is not running still counts as available if the bus can start it on the first
  // call.
  if (registered.isValid() && registered.value()) return true;
  auto activatable = bus.interface()->activatableServiceNames();
  return activatable.isValid() && activatable.value().contains(service);
}

Status Host::show_notification(const Notification& notification) {
  if (!notifications_available()) return std::unexpected("notifications unavailable");
  auto bus = QDBusConnection::sessionBus();
  // The signals are connected before the notice is sent, so that a quick click is not missed. The
  // watch is made once and kept for later notifications.
  if (notification.activated && !notification_watch_) {
    notification_watch_ = std::make_unique<NotificationWatch>(*this);
    hear_service(bus, notification_watch_.get());
  }
  auto known = notifications_.find(notification.id);
  // Zero asks for a new notice. If page id 7 was shown as service id 12, showing 7 again sends 12;
  // should the service answer 15, the action under 12 is dropped and 7 now leads to 15.
  const std::uint32_t replaces = known == notifications_.end() ? 0 : known->second;
  auto shown = notify_from_page(*toast_bus_, spec_.product_name, replaces, notification);
  if (!shown) return std::unexpected("notification failed: " + shown.error());
  if (replaces != 0 && replaces != *shown) activations_.erase(replaces);
  notifications_[notification.id] = *shown;
  if (notification.activated) {
    activations_[*shown] = notification.activated;
  } else {
    // A replacement without an action must not keep the one of the notice it replaced under the
    // same service id.
    activations_.erase(*shown);
  }
  return {};
}

Status Host::remove_notifications(const std::vector<std::int64_t>& ids) {
  QDBusInterface notifier(service, path, service, QDBusConnection::sessionBus());
  notifier.setTimeout(call_limit_ms);
  for (auto id : ids) {
    auto known = notifications_.find(id);
    if (known == notifications_.end()) continue;
    notifier.call("CloseNotification", known->second);
    // Both entries go at once, without waiting for the closing signal; when that arrives, it finds
    // nothing left to erase. Ids that were not shown are skipped.
    activations_.erase(known->second);
    notifications_.erase(known);
  }
  return {};
}

// The service's signals arrive on the main thread; the action may touch windows.
void Host::notification_activated(unsigned service_id) {
  auto found = activations_.find(service_id);
  if (found == activations_.end()) return;
  // Copied because the action may show or remove notifications and so erase its own map entry
  // while it runs.
  auto action = found->second;
  action();
}

void Host::notification_closed(unsigned service_id) {
  activations_.erase(service_id);
  // The map is keyed by the page's id, so the service's id has to be searched for among the
  // values.
  std::erase_if(notifications_, [&](const auto& entry) { return entry.second == service_id; });
}

std::expected<bool, std::string> Host::service_reads_body_markup() { return toast_bus_->reads_body_markup(); }
std::expected<std::uint32_t, std::string> Host::notify(const ServiceNotice& notice) {
  return toast_bus_->notify(notice);
}
Status Host::close_notice(std::uint32_t id) { return toast_bus_->close(id); }
void Host::watch_service(ServiceSignals handlers) { toast_bus_->watch(std::move(handlers)); }
Status Host::serve_toast_activation(const std::string& name, std::function<void(const std::string&)> activate) {
  return toast_bus_->serve_activation(name, std::move(activate));
}

}  // namespace quorin::shell::qt

#include "notifications.moc"
