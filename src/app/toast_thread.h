#pragma once
// The toast worker: the thread "toasts" takes the page's toast requests off their queue one at a
// time and shows, withdraws or clears them on the session's notification service; the service's
// signals come back through the same registry, and a chosen toast becomes a click for the page.
#include <expected>
#include <memory>
#include <string>
#include <thread>

#include "platform/shell/notifications.h"
#include "src/toasts/clicks.h"
#include "src/toasts/queue.h"
#include "src/toasts/registry.h"

namespace quorin::toast_thread {

// One request; a failure is logged and the worker goes on.
void apply(toasts::Registry& registry, shell::Notifications& service, const std::string& app_id,
           toasts::ToastRequest request);

// The running worker; it ends when its holder goes (after the call in flight, within its limit).
struct Thread {
  std::shared_ptr<toasts::Registry> registry;
  std::jthread thread;
};

// Watches the service's signals and starts the worker on `receiver`; `app_id` is the id toasts
// are shown under. "failed to spawn thread" when it cannot start.
std::expected<std::shared_ptr<Thread>, std::string> start(shell::Notifications& service, std::string app_id,
                                                          channel::Receiver<toasts::ToastRequest> receiver,
                                                          std::shared_ptr<toasts::ToastClickState> clicks);

}  // namespace quorin::toast_thread
