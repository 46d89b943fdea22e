#include "src/lib/windows/page_ready_watchdog.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "src/lib/windows/front.h"

namespace quorin::page_ready_watchdog {

void arm(shell::App& app, std::shared_ptr<Boot> boot, std::chrono::milliseconds limit) {
  boot->ready.store(false);
  const std::uint64_t armed = boot->generation.fetch_add(1) + 1;
  try {
    std::thread([&app, boot = std::move(boot), armed, limit] {
      std::this_thread::sleep_for(limit);
      if (boot->ready.load() || boot->generation.load() != armed) return;
      // Window work belongs to the main thread; the check is made again there, so a ready or a
      // new arming that arrives while the task waits still wins.
      app.post([&app, boot, armed] {
        if (boot->ready.load() || boot->generation.load() != armed) return;
        show_offline_page(app);
      });
    }).detach();
  } catch (const std::system_error&) {
    std::fprintf(stderr, "failed to spawn thread\n");
    std::abort();
  }
}

}  // namespace quorin::page_ready_watchdog
