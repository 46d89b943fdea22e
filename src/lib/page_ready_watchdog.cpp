#include "src/lib/page_ready_watchdog.h"

#include <thread>

#include "src/lib/window_front.h"

namespace quorin::page_ready_watchdog {

void arm(shell::App& app, std::shared_ptr<Boot> boot, std::chrono::milliseconds limit) {
  const std::uint64_t armed = boot->generation.fetch_add(1) + 1;
  std::thread([&app, boot = std::move(boot), armed, limit] {
    std::this_thread::sleep_for(limit);
    if (boot->ready.load() || boot->generation.load() != armed) return;
    app.post([&app] { show_offline_page(app); });
  }).detach();
}

}  // namespace quorin::page_ready_watchdog
