#include "src/screen_capture/slot.h"

#include "platform/capture/clock.h"
#include "src/screen_capture/worker_slot.h"

namespace quorin::screen_capture {

std::unique_lock<std::mutex> worker_slot::lock_slot(std::mutex& lock) {
  // A free lock is taken without leaving the clock: set aside, this thread would let virtual time
  // run on while it is still running.
  std::unique_lock held(lock, std::try_to_lock);
  if (!held.owns_lock()) {
    capture::clock::Aside aside;
    held.lock();
  }
  return held;
}

namespace capture_slot {

std::expected<capture::Size, std::string> claim(ScreenSlot& slot, std::uint64_t generation, const StartWorker& start) {
  return worker_slot::claim(slot, generation, start, stop_worker, [](const CaptureWorker& worker) {
    return capture::Size{worker.width, worker.height};
  });
}

std::expected<void, std::string> release(ScreenSlot& slot, std::uint64_t generation) {
  return worker_slot::release(slot, generation, stop_worker);
}

}  // namespace capture_slot
}  // namespace quorin::screen_capture
