#include "src/screen_capture/sound_worker.h"

#include "platform/capture/clock.h"
#include "src/lib/base/log.h"
#include "src/screen_capture/gate.h"
#include "src/screen_capture/slot.h"

namespace quorin::screen_capture {

ЗвукПоказа::ЗвукПоказа() : slot(std::make_shared<SoundSlot>()) {}

LoopbackWorker& LoopbackWorker::operator=(LoopbackWorker&& other) noexcept {
  if (this != &other) {
    stop_sound_worker(*this);
    stop = std::move(other.stop);
    counters = std::move(other.counters);
    running = std::move(other.running);
    ended = std::move(other.ended);
    thread = std::move(other.thread);
    hung = other.hung;
  }
  return *this;
}

LoopbackWorker::~LoopbackWorker() { stop_sound_worker(*this); }

bool stop_sound_worker(LoopbackWorker& worker) {
  if (!worker.thread.joinable()) return !worker.hung;
  if (stop_and_join(*worker.stop, worker.ended, worker.thread, worker.hung)) return true;
  log::to("app_lib::audio_loopback")
      ->warn("[звук показа] поток {} не закончился за {} с — его очистка не подтверждена", kSoundThreadName,
             std::chrono::duration_cast<std::chrono::seconds>(kJoinLimit).count());
  return false;
}

namespace sound_slot {

namespace {

void stop_held(SoundSlot& slot) {
  if (!slot.worker) return;
  LoopbackWorker previous = std::move(*slot.worker);
  slot.worker.reset();
  stop_sound_worker(previous);
}

}  // namespace

std::expected<void, std::string> claim(SoundSlot& slot, std::uint64_t generation, const StartWorker& start) {
  auto lock = capture_slot::lock_slot(slot.lock);
  if (slot.poisoned) return std::unexpected(kSlotBusy);
  if (capture_slot::current_generation(slot.gate) != generation) return std::unexpected(kStartCancelled);
  stop_held(slot);
  if (capture_slot::current_generation(slot.gate) != generation) return std::unexpected(kStartCancelled);
  std::expected<LoopbackWorker, std::string> started;
  try {
    started = start();
  } catch (...) {
    slot.poisoned = true;
    throw;
  }
  if (!started) return std::unexpected(started.error());
  if (capture_slot::current_generation(slot.gate) != generation) {
    stop_sound_worker(*started);
    return std::unexpected(kStartCancelled);
  }
  slot.worker = std::move(*started);
  return {};
}

std::expected<void, std::string> release(SoundSlot& slot, std::uint64_t generation) {
  auto lock = capture_slot::lock_slot(slot.lock);
  if (slot.poisoned) return std::unexpected(kSlotBusy);
  if (generation == capture_slot::current_generation(slot.gate)) stop_held(slot);
  return {};
}

}  // namespace sound_slot
}  // namespace quorin::screen_capture
