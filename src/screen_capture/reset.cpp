#include "src/screen_capture/reset.h"

#include "src/lib/commands/command_runtime.h"
#include "src/screen_capture/gate.h"
#include "src/screen_capture/shots.h"
#include "src/screen_capture/slot.h"
#include "src/screen_capture/sound_worker.h"
#include "src/screen_capture/states.h"

namespace quorin::screen_share {

namespace {

// A busy or poisoned slot is left alone: its stop then comes from the release alone.
template <class Slot>
void raise_stop(Slot& slot) {
  std::unique_lock lock(slot.lock, std::try_to_lock);
  if (lock.owns_lock() && !slot.poisoned && slot.worker) slot.worker->stop->store(true);
}

}  // namespace

void reset_on_page(shell::App& app) {
  using namespace screen_capture;
  (void)app.emit("tray-screen-share", false);
  auto& state = app.state();
  auto sound = state.get<ЗвукПоказа>()->slot;
  const std::uint64_t sound_generation = capture_slot::cancel_current(sound->gate);
  auto slot = state.get<КартинкаПоказа>()->slot;
  const std::uint64_t generation = capture_slot::cancel_current(slot->gate);
  raise_stop(*sound);
  raise_stop(*slot);
  auto shop = state.get<МастерскаяПревью>();
  const std::uint64_t shop_generation = capture_slot::cancel_current(shop->gate);
  // The stops complete on the pool: the worker is waited for and the slot cleared unless a newer
  // request came meanwhile.
  (void)command_runtime().spawn_blocking(
      [sound, sound_generation, participant = capture::clock::Participant()]() mutable {
        auto taking_part = std::move(participant);
        taking_part.enter();
        (void)sound_slot::release(*sound, sound_generation);
      });
  (void)command_runtime().spawn_blocking(
      [slot, generation, shop, shop_generation, participant = capture::clock::Participant()]() mutable {
        auto taking_part = std::move(participant);
        taking_part.enter();
        (void)capture_slot::release(*slot, generation);
        (void)preview::release(*shop, shop_generation);
      });
}

}  // namespace quorin::screen_share
