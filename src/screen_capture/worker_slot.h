#pragma once
// One claim and release for every capture slot (screen, screen sound): the claim holds the slot
// lock across the whole start, and checks the generation before the old worker is stopped, after
// it, and after the new one started, so a stop that arrives meanwhile stops the new worker.
#include <cstdint>
#include <expected>
#include <mutex>
#include <string>
#include <utility>

#include "src/screen_capture/gate.h"

namespace quorin::screen_capture {

inline constexpr char kSlotBusy[] = "захват занят";

namespace worker_slot {

// A slot lock may be held across a whole start: waiting for a held one lets virtual time move, taking
// a free one does not.
std::unique_lock<std::mutex> lock_slot(std::mutex& lock);

template <class Slot, class Stop>
void stop_held(Slot& slot, Stop stop) {
  if (!slot.worker) return;
  auto previous = std::move(*slot.worker);
  slot.worker.reset();
  stop(previous);
}

// `keep` reads what the caller needs of the new worker while the lock still holds it.
template <class Slot, class Start, class Stop, class Keep>
auto claim(Slot& slot, std::uint64_t generation, const Start& start, Stop stop, Keep keep)
    -> std::expected<decltype(keep(*start())), std::string> {
  auto lock = lock_slot(slot.lock);
  if (slot.poisoned) return std::unexpected(kSlotBusy);
  if (capture_slot::current_generation(slot.gate) != generation) return std::unexpected(kStartCancelled);
  stop_held(slot, stop);
  if (capture_slot::current_generation(slot.gate) != generation) return std::unexpected(kStartCancelled);
  decltype(start()) started;
  try {
    started = start();
  } catch (...) {
    slot.poisoned = true;
    throw;
  }
  if (!started) return std::unexpected(started.error());
  if (capture_slot::current_generation(slot.gate) != generation) {
    stop(*started);
    return std::unexpected(kStartCancelled);
  }
  auto kept = keep(*started);
  slot.worker = std::move(*started);
  return kept;
}

template <class Slot, class Stop>
std::expected<void, std::string> release(Slot& slot, std::uint64_t generation, Stop stop) {
  auto lock = lock_slot(slot.lock);
  if (slot.poisoned) return std::unexpected(kSlotBusy);
  if (generation == capture_slot::current_generation(slot.gate)) stop_held(slot, stop);
  return {};
}

}  // namespace worker_slot
}  // namespace quorin::screen_capture
