#include "src/app/idle_watch.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "records/page_events.h"
#include "src/app/idle_source.h"
#include "src/lib/windows/front.h"

namespace quorin::idle_watch {

namespace {

constexpr std::uint64_t lowest = 30;
constexpr std::uint64_t highest = 3600;

// Lives as long as the process: the watch's thread has no end in the program.
struct Running {
  std::shared_ptr<Threshold> threshold;
  std::unique_ptr<Watch> watch;
};

}  // namespace

void on_set_threshold(shell::App& app, Threshold& threshold, const shell::PageEvent& event) {
  if (login::login_in_front(app)) return;
  (void)app.emit_to("main", "idle-system", true);
  auto seconds = records::read_u64_payload(event.payload);
  if (!seconds || *seconds < lowest || *seconds > highest) return;
  threshold.seconds.store(*seconds);
}

Watch::Watch(shell::App& app, std::shared_ptr<Threshold> threshold, IdleSource source, std::chrono::milliseconds period)
    : app_(app), threshold_(std::move(threshold)), source_(std::move(source)), period_(period) {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    std::fprintf(stderr, "failed to spawn thread\n");
    std::abort();
  }
}

Watch::~Watch() { stop(); }

void Watch::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Watch::run() {
  std::optional<bool> reported;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (wake_.wait_for(lock, period_, [this] { return stopping_; })) return;
    }
    const bool idle = source_() >= threshold_->seconds.load();
    if (reported == idle) continue;
    reported = idle;
    (void)app_.emit("system-idle", idle);
  }
}

void set_up(shell::App& app) {
  auto running = std::make_shared<Running>();
  running->threshold = std::make_shared<Threshold>();
  auto threshold = running->threshold;
  app.listen("idle-set-threshold",
             [&app, threshold](const shell::PageEvent& event) { on_set_threshold(app, *threshold, event); });
  running->watch = std::make_unique<Watch>(app, threshold, system_idle_seconds);
  app.state().manage(running);
}

}  // namespace quorin::idle_watch
