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
const QString default_action = "default";
constexpr int call_limit_ms = 2000;

}  // namespace

void NotificationWatch::action_invoked(uint id, const QString& action) {
  if (action == default_action) host_.notification_activated(id);
}

void NotificationWatch::closed(uint id, uint) { host_.notification_closed(id); }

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
  auto bus = QDBusConnection::sessionBus();
  if (notification.activated && !notification_watch_) {
    notification_watch_ = std::make_unique<NotificationWatch>(*this);
    bus.connect(service, path, service, "ActionInvoked", notification_watch_.get(),
                SLOT(action_invoked(uint, QString)));
    bus.connect(service, path, service, "NotificationClosed", notification_watch_.get(), SLOT(closed(uint, uint)));
  }
  QDBusInterface notifier(service, path, service, bus);
  notifier.setTimeout(call_limit_ms);
  auto known = notifications_.find(notification.id);
  uint replaces = known == notifications_.end() ? 0 : known->second;
  QStringList actions;
  if (notification.activated) actions << default_action << QString::fromUtf8("Открыть");
  QDBusReply<uint> reply =
      notifier.call("Notify", QString::fromStdString(spec_.product_name), replaces,
                    QString::fromStdString(notification.icon), QString::fromStdString(notification.title),
                    QString::fromStdString(notification.body), actions, QVariantMap(), -1);
  if (!reply.isValid()) return std::unexpected("notification failed: " + reply.error().message().toStdString());
  if (replaces != 0 && replaces != reply.value()) activations_.erase(replaces);
  notifications_[notification.id] = reply.value();
  if (notification.activated) {
    activations_[reply.value()] = notification.activated;
  } else {
    activations_.erase(reply.value());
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
    activations_.erase(known->second);
    notifications_.erase(known);
  }
  return {};
}

// The service's signals arrive on the main thread; the action may touch windows.
void Host::notification_activated(unsigned service_id) {
  auto found = activations_.find(service_id);
  if (found == activations_.end()) return;
  auto action = found->second;
  action();
}

void Host::notification_closed(unsigned service_id) {
  activations_.erase(service_id);
  std::erase_if(notifications_, [&](const auto& entry) { return entry.second == service_id; });
}

}  // namespace quorin::shell::qt
