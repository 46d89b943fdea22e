#include "src/screen_capture/page_watch.h"

#include <thread>

#include "platform/capture/clock.h"
#include "src/screen_capture/gate.h"
#include "src/screen_capture/slot.h"

namespace quorin::screen_capture {

namespace {

void page_watch_thread_main(capture::clock::Participant participant, std::weak_ptr<ScreenSlot> watched,
                            std::uint64_t generation, std::function<void()> page_ended) {
  participant.enter();
  while (true) {
    capture::clock::sleep_for(kWatchStep);
    auto slot = watched.lock();
    if (!slot) return;
    auto [expired, next] = capture_slot::expire_request(slot->gate, generation, kPageSilentFor);
    if (expired) {
      (void)capture_slot::release(*slot, next);
      page_ended();
      return;
    }
    if (capture_slot::current_generation(slot->gate) != generation) return;
  }
}

}  // namespace

void start_page_watch(std::weak_ptr<ScreenSlot> slot, std::uint64_t generation, std::function<void()> page_ended) {
  std::thread(page_watch_thread_main, capture::clock::Participant(), std::move(slot), generation, std::move(page_ended))
      .detach();
}

}  // namespace quorin::screen_capture
