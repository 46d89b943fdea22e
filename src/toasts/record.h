#pragma once
// What one toast is on the session's notification service, kept as a value: the notice as it is
// sent, the tag it is tracked under and the launch argument its click is read back from.
#include <string>

#include "platform/shell/notifications.h"
#include "records/page_events.h"

namespace quorin::toasts {

inline constexpr std::string_view default_action = "default";
inline constexpr std::string_view default_action_label = "Открыть";

struct ToastRecord {
  std::string tag;
  shell::ServiceNotice notice;
  std::string launch;

  bool operator==(const ToastRecord&) const = default;
};

// The summary is plain text on every service; the body is escaped only for a service that reads
// markup in it. `app_id` names the program's desktop entry.
ToastRecord toast_record(const records::Тост& toast, bool body_markup, const std::string& app_id);

}  // namespace quorin::toasts
