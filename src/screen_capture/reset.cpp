#include "src/screen_capture/reset.h"

#include "src/lib/commands/command_runtime.h"
#include "src/screen_capture/gate.h"
#include "src/screen_capture/shots.h"
#include "src/screen_capture/slot.h"
#include "src/screen_capture/states.h"

namespace quorin::screen_share {

void reset_on_page(shell::App& app) {
  using namespace screen_capture;
  (void)app.emit("tray-screen-share", false);
  auto& state = app.state();
  capture_slot::cancel_current(state.get<ЗвукПоказа>()->gate);
  auto slot = state.get<КартинкаПоказа>()->slot;
  const std::uint64_t generation = capture_slot::cancel_current(slot->gate);
  {
    std::unique_lock lock(slot->lock, std::try_to_lock);
    if (lock.owns_lock() && !slot->poisoned && slot->worker) slot->worker->stop->store(true);
  }
  auto shop = state.get<МастерскаяПревью>();
  const std::uint64_t shop_generation = capture_slot::cancel_current(shop->gate);
  // The stop completes on the pool: the worker is waited for and the slot cleared unless a newer
  // request came meanwhile.
  (void)command_runtime().spawn_blocking(
      [slot, generation, shop, shop_generation, participant = capture::clock::Participant()]() mutable {
        auto taking_part = std::move(participant);
        taking_part.enter();
        (void)capture_slot::release(*slot, generation);
        (void)preview::release(*shop, shop_generation);
      });
}

}  // namespace quorin::screen_share
