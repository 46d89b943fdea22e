#pragma once
// The toast worker's road to the session's notification service: one connection of its own to
// the session bus, made when first needed and made again after it broke, that sends notices,
// closes them, reads the service's capabilities and carries the service's signals back. Free of
// Qt so that tests can drive it; make it on the main thread of a Qt application, where its
// signals and activation calls arrive.
#include <memory>
#include <string>

#include "platform/shell/notifications.h"

namespace quorin::shell::qt {

class NotificationBus {
 public:
  // `app_name` is the name notices are sent under.
  explicit NotificationBus(std::string app_name);
  NotificationBus(const NotificationBus&) = delete;
  NotificationBus& operator=(const NotificationBus&) = delete;
  ~NotificationBus();

  std::expected<bool, std::string> reads_body_markup();
  std::expected<std::uint32_t, std::string> notify(const ServiceNotice& notice);
  Status close(std::uint32_t id);
  void watch(ServiceSignals handlers);
  Status serve_activation(const std::string& name, std::function<void(const std::string&)> activate);

  struct Inner;

 private:
  std::shared_ptr<Inner> inner_;
};

// The page's own notification (the notification plug-in's), on the session bus's default
// connection where the plug-in hears the service's signals: the body escaped where the service
// reads markup, as `bus` finds out; the service's id for it.
std::expected<std::uint32_t, std::string> notify_from_page(NotificationBus& bus, const std::string& app_name,
                                                           std::uint32_t replaces, const Notification& notification);

}  // namespace quorin::shell::qt
