#pragma once
// The toast thread: takes the page's toast requests off their queue and has the main thread show
// them through the system's notification service. A toast of a tag replaces the one shown under
// that tag; choosing a toast brings the login window (while a login is in front) or the main window
// forward and tells the main page "toast-click" with that toast's values.
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/shell/app.h"
#include "src/toasts/queue.h"

namespace quorin::toast_thread {

// Above every id the page's notification plug-in can use (those stay below 2^31).
inline constexpr std::int64_t first_id = std::int64_t{1} << 40;

// What the main thread has shown; touched only there.
struct Shown {
  std::int64_t next = first_id;
  std::map<std::string, std::int64_t> by_tag;  // tagged toasts
  std::map<std::int64_t, std::string> tags;    // every toast shown, with its tag ("" when none)
};

// One request, on the main thread.
void apply(shell::App& app, Shown& shown, toasts::ToastRequest request);

// The running thread; it ends when its holder goes.
struct Thread {
  std::jthread thread;
};

// Starts the thread that drains `receiver`; "failed to spawn thread" when it cannot start.
std::expected<std::shared_ptr<Thread>, std::string> start(shell::App& app,
                                                          channel::Receiver<toasts::ToastRequest> receiver);

}  // namespace quorin::toast_thread
