#pragma once
// The system's desktop notifications; unavailable when the system has no notification service.
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "platform/shell/types.h"

namespace quorin::shell {

// One notice for the session's notification service, sent as it stands.
struct ServiceNotice {
  std::uint32_t replaces = 0;        // the service's id of the notice this one takes the place of, or 0
  std::string summary;               // plain text
  std::string body;                  // markup only where the service reads markup
  std::vector<std::string> actions;  // key, label, key, label …
  bool suppress_sound = false;
  std::string desktop_entry;

  bool operator==(const ServiceNotice&) const = default;
};

// The service's signals, on the main thread: an action chosen on a notice, a notice closed.
struct ServiceSignals {
  std::function<void(std::uint32_t id, const std::string& action)> action_invoked;
  std::function<void(std::uint32_t id, std::uint32_t reason)> closed;
};

class Notifications {
 public:
  virtual ~Notifications() = default;

  virtual bool notifications_available() const = 0;
  virtual Status show_notification(const Notification& notification) = 0;
  virtual Status remove_notifications(const std::vector<std::int64_t>& ids) = 0;

  // The toast worker's road, on one bus connection: callable from any thread, every call bounded in time.
  virtual std::expected<bool, std::string> service_reads_body_markup() = 0;
  virtual std::expected<std::uint32_t, std::string> notify(const ServiceNotice& notice) = 0;
  virtual Status close_notice(std::uint32_t id) = 0;
  virtual void watch_service(ServiceSignals handlers) = 0;
  // Owns `name` on that connection with the method "ActivateToast(s)", whose argument reaches
  // `activate` on the main thread.
  virtual Status serve_toast_activation(const std::string& name, std::function<void(const std::string&)> activate) = 0;
};

}  // namespace quorin::shell
