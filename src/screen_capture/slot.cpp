#include "src/screen_capture/slot.h"

#include "platform/capture/clock.h"
#include "src/screen_capture/gate.h"

namespace quorin::screen_capture::capture_slot {

namespace {

void stop_held(ScreenSlot& slot) {
  if (!slot.worker) return;
  CaptureWorker previous = std::move(*slot.worker);
  slot.worker.reset();
  stop_worker(previous);
}

}  // namespace

std::unique_lock<std::mutex> lock_slot(std::mutex& lock) {
  std::unique_lock held(lock, std::defer_lock);
  capture::clock::Aside aside;
  held.lock();
  return held;
}

std::expected<capture::Size, std::string> claim(ScreenSlot& slot, std::uint64_t generation, const StartWorker& start) {
  auto lock = lock_slot(slot.lock);
  if (slot.poisoned) return std::unexpected(kSlotBusy);
  if (current_generation(slot.gate) != generation) return std::unexpected(kStartCancelled);
  stop_held(slot);
  if (current_generation(slot.gate) != generation) return std::unexpected(kStartCancelled);
  std::expected<CaptureWorker, std::string> started;
  try {
    started = start();
  } catch (...) {
    slot.poisoned = true;
    throw;
  }
  if (!started) return std::unexpected(started.error());
  if (current_generation(slot.gate) != generation) {
    stop_worker(*started);
    return std::unexpected(kStartCancelled);
  }
  const capture::Size size{started->width, started->height};
  slot.worker = std::move(*started);
  return size;
}

std::expected<void, std::string> release(ScreenSlot& slot, std::uint64_t generation) {
  auto lock = lock_slot(slot.lock);
  if (slot.poisoned) return std::unexpected(kSlotBusy);
  if (generation == current_generation(slot.gate)) stop_held(slot);
  return {};
}

}  // namespace quorin::screen_capture::capture_slot
