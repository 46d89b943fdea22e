#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

#include "platform/shell/qt/host.h"

namespace quorin::shell::qt {

namespace {

const QString service = "org.freedesktop.Notifications";
const QString path = "/org/freedesktop/Notifications";
constexpr int call_limit_ms = 2000;

}  // namespace

bool Host::notifications_available() const {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  auto registered = bus.interface()->isServiceRegistered(service);
  if (registered.isValid() && registered.value()) return true;
  auto activatable = bus.interface()->activatableServiceNames();
  return activatable.isValid() && activatable.value().contains(service);
}

Status Host::show_notification(const Notification& notification) {
  if (!notifications_available()) return std::unexpected("notifications unavailable");
  QDBusInterface notifier(service, path, service, QDBusConnection::sessionBus());
  notifier.setTimeout(call_limit_ms);
  auto known = notifications_.find(notification.id);
  uint replaces = known == notifications_.end() ? 0 : known->second;
  QDBusReply<uint> reply =
      notifier.call("Notify", QString::fromStdString(spec_.product_name), replaces,
                    QString::fromStdString(notification.icon), QString::fromStdString(notification.title),
                    QString::fromStdString(notification.body), QStringList(), QVariantMap(), -1);
  if (!reply.isValid()) return std::unexpected("notification failed: " + reply.error().message().toStdString());
  notifications_[notification.id] = reply.value();
  return {};
}

Status Host::remove_notifications(const std::vector<std::int64_t>& ids) {
  QDBusInterface notifier(service, path, service, QDBusConnection::sessionBus());
  notifier.setTimeout(call_limit_ms);
  for (auto id : ids) {
    auto known = notifications_.find(id);
    if (known == notifications_.end()) continue;
    notifier.call("CloseNotification", known->second);
    notifications_.erase(known);
  }
  return {};
}

}  // namespace quorin::shell::qt
