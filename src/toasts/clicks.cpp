#include "src/toasts/clicks.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

namespace quorin::toasts {

namespace {

class MachineClock final : public ClickClock {
 public:
  std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
  void sleep_for(std::chrono::milliseconds span) override { std::this_thread::sleep_for(span); }
};

}  // namespace

std::shared_ptr<ClickClock> machine_clock() { return std::make_shared<MachineClock>(); }

void on_toast_click(ToastClickState& state, std::optional<records::ToastClick> click) {
  if (!click) {
    state.road.bring_forward();
    return;
  }
  {
    std::lock_guard lock(state.last_mutex);
    const auto now = state.clock->now();
    if (state.last && state.last->session == click->session && state.last->id == click->id &&
        std::max(now - state.last->at, std::chrono::steady_clock::duration::zero()) < duplicate_window) {
      return;
    }
    state.last = ToastClickState::Last{click->session, click->id, now};
  }
  state.road.bring_forward();
  {
    // Checked again under the lock, so that a page that became ready meanwhile is not missed.
    std::lock_guard lock(state.pending_mutex);
    if (!state.page_ready.load()) {
      state.pending = std::move(*click);
      return;
    }
  }
  state.road.tell_page(*click);
}

void on_page_ready(const std::shared_ptr<ToastClickState>& state) {
  state->page_ready.store(true);
  std::optional<records::ToastClick> parked;
  {
    std::lock_guard lock(state->pending_mutex);
    parked = std::exchange(state->pending, std::nullopt);
  }
  if (!parked) return;
  try {
    std::thread(toast_click_thread_main, state, std::move(*parked)).detach();
  } catch (const std::system_error&) {
    // Without a thread the parked click is lost, as a failed emission would lose it.
  }
}

void toast_click_thread_main(std::shared_ptr<ToastClickState> state, records::ToastClick click) {
  state->clock->sleep_for(delivery_delay);
  state->road.tell_page(click);
}

}  // namespace quorin::toasts
