#pragma once
// The toast road of the Qt host over a notification bus of the test's own, without the rest of
// the host; the page plug-in's calls are not on this road.
#include "platform/shell/notifications.h"
#include "platform/shell/qt/notification_bus.h"

namespace test_support {

class NotificationBusFace final : public quorin::shell::Notifications {
 public:
  explicit NotificationBusFace(quorin::shell::qt::NotificationBus& bus) : bus_(bus) {}
  bool notifications_available() const override { return false; }
  quorin::shell::Status show_notification(const quorin::shell::Notification&) override {
    return std::unexpected("not on the toast road");
  }
  quorin::shell::Status remove_notifications(const std::vector<std::int64_t>&) override {
    return std::unexpected("not on the toast road");
  }
  std::expected<bool, std::string> service_reads_body_markup() override { return bus_.reads_body_markup(); }
  std::expected<std::uint32_t, std::string> notify(const quorin::shell::ServiceNotice& notice) override {
    return bus_.notify(notice);
  }
  quorin::shell::Status close_notice(std::uint32_t id) override { return bus_.close(id); }
  void watch_service(quorin::shell::ServiceSignals handlers) override { bus_.watch(std::move(handlers)); }
  quorin::shell::Status serve_toast_activation(const std::string& name,
                                               std::function<void(const std::string&)> activate) override {
    return bus_.serve_activation(name, std::move(activate));
  }

 private:
  quorin::shell::qt::NotificationBus& bus_;
};

}  // namespace test_support
