#pragma once
// The system's desktop notifications; unavailable when the system has no notification service.
#include <cstdint>
#include <vector>

#include "platform/shell/types.h"

namespace quorin::shell {

class Notifications {
 public:
  virtual ~Notifications() = default;

  virtual bool notifications_available() const = 0;
  virtual Status show_notification(const Notification& notification) = 0;
  virtual Status remove_notifications(const std::vector<std::int64_t>& ids) = 0;
};

}  // namespace quorin::shell
