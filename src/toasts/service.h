#pragma once
// Showing, withdrawing and clearing the program's toasts on the session's notification service;
// called by the toast worker only, one request at a time.
#include <string>

#include "platform/shell/notifications.h"
#include "records/page_events.h"
#include "src/toasts/registry.h"

namespace quorin::toasts {

// Shown under its computed tag, in place of the notice that tag still shows.
shell::Status show_toast(Registry& registry, shell::Notifications& service, const std::string& app_id,
                         const records::Тост& toast);
// An empty tag does nothing; else the notice shown under the tag is closed, also one the
// registry no longer tracks.
shell::Status remove_toast(Registry& registry, shell::Notifications& service, const std::string& tag);
// Every notice shown is closed; the first failure is the result, the others are still closed.
shell::Status clear_toasts(Registry& registry, shell::Notifications& service);

}  // namespace quorin::toasts
