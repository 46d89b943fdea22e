#include "src/screen_capture/sound_worker.h"

#include "platform/capture/clock.h"
#include "base/log.h"
#include "src/screen_capture/worker_slot.h"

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

std::expected<void, std::string> claim(SoundSlot& slot, std::uint64_t generation, const StartWorker& start) {
  auto claimed =
      worker_slot::claim(slot, generation, start, stop_sound_worker, [](const LoopbackWorker&) { return true; });
  if (!claimed) return std::unexpected(claimed.error());
  return {};
}

std::expected<void, std::string> release(SoundSlot& slot, std::uint64_t generation) {
  return worker_slot::release(slot, generation, stop_sound_worker);
}

}  // namespace sound_slot
}  // namespace quorin::screen_capture
