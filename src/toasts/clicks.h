#pragma once
// A click on a toast on its way to the page: one click delivered twice within 5 s goes once, and a
// click before the page is ready waits (only the newest) until 1.5 s after the page said so.
// Callable from any thread.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "records/page_events.h"

namespace quorin::toasts {

inline constexpr std::chrono::seconds duplicate_window{5};
inline constexpr std::chrono::milliseconds delivery_delay{1500};

class ClickClock {
 public:
  virtual ~ClickClock() = default;
  virtual std::chrono::steady_clock::time_point now() = 0;
  virtual void sleep_for(std::chrono::milliseconds span) = 0;
};
std::shared_ptr<ClickClock> machine_clock();

// Where a click goes: the window forward (login or main), and the page's "toast-click".
struct ClickRoad {
  std::function<void()> bring_forward;
  std::function<void(const records::ToastClick&)> tell_page;
};

struct ToastClickState {
  ToastClickState(ClickRoad to, std::shared_ptr<ClickClock> timing) : road(std::move(to)), clock(std::move(timing)) {}

  struct Last {
    std::string session;
    std::uint32_t id = 0;
    std::chrono::steady_clock::time_point at;
  };

  const ClickRoad road;
  const std::shared_ptr<ClickClock> clock;
  std::atomic<bool> page_ready{false};
  std::mutex pending_mutex;
  std::optional<records::ToastClick> pending;
  std::mutex last_mutex;
  std::optional<Last> last;
};

// No click (an undecodable activation): only the window comes forward.
void on_toast_click(ToastClickState& state, std::optional<records::ToastClick> click);
// The page reported ready: a parked click follows on a thread of its own after the delay.
void on_page_ready(const std::shared_ptr<ToastClickState>& state);
void toast_click_thread_main(std::shared_ptr<ToastClickState> state, records::ToastClick click);

}  // namespace quorin::toasts
