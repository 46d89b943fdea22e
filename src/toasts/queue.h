#pragma once
// The requests that travel to the toast thread, which shows and withdraws the system's toasts.
#include <string>
#include <variant>

#include "records/page_events.h"
#include "base/channel.h"

namespace quorin::toasts {

struct Show {
  records::Тост toast;
};
struct Remove {
  std::string tag;
};
struct Clear {};

using ToastRequest = std::variant<Show, Remove, Clear>;

// Managed state: the sending end that the page listeners hold.
struct ToastQueue {
  channel::Sender<ToastRequest> sender;
};

}  // namespace quorin::toasts
