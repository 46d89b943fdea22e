#include "src/screen_capture/page_watch.h"

#include <thread>

#include "platform/capture/clock.h"
#include "src/screen_capture/gate.h"
#include "src/screen_capture/slot.h"
#include "src/screen_capture/sound_worker.h"

namespace quorin::screen_capture {

namespace {

std::expected<void, std::string> release_slot(ScreenSlot& slot, std::uint64_t generation) {
  return capture_slot::release(slot, generation);
}
std::expected<void, std::string> release_slot(SoundSlot& slot, std::uint64_t generation) {
  return sound_slot::release(slot, generation);
}

template <class Slot>
void page_watch_thread_main(capture::clock::Participant participant, std::weak_ptr<Slot> watched,
                            std::uint64_t generation, PageEnded page_ended) {
  participant.enter();
  while (true) {
    capture::clock::sleep_for(kWatchStep);
    auto slot = watched.lock();
    if (!slot) return;
    auto [expired, next] = capture_slot::expire_request(slot->gate, generation, kPageSilentFor);
    if (expired) {
      const auto silent = capture_slot::silent_for(slot->gate);
      (void)release_slot(*slot, next);
      page_ended(silent);
      return;
    }
    if (capture_slot::current_generation(slot->gate) != generation) return;
  }
}

}  // namespace

void start_page_watch(std::weak_ptr<ScreenSlot> slot, std::uint64_t generation, PageEnded page_ended) {
  std::thread(page_watch_thread_main<ScreenSlot>, capture::clock::Participant(), std::move(slot), generation,
              std::move(page_ended))
      .detach();
}

void start_page_watch(std::weak_ptr<SoundSlot> slot, std::uint64_t generation, PageEnded page_ended) {
  std::thread(page_watch_thread_main<SoundSlot>, capture::clock::Participant(), std::move(slot), generation,
              std::move(page_ended))
      .detach();
}

}  // namespace quorin::screen_capture
