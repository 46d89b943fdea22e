#include "src/native_voice/session_clock.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace quorin::native_voice {

namespace {
std::atomic<bool> virtual_mode{false};
std::atomic<SessionClock::rep> virtual_now{0};
constexpr auto virtual_step = std::chrono::milliseconds(1);

// The deadlines of the sleeps on the virtual clock, so that a test's step waits until the sleeps it
// ended have woken: a loaded machine must not see the clock run on past a loop that has not yet
// looked (it would take that for a machine that slept).
std::mutex sleepers_lock;
std::multiset<SessionClock::rep> sleepers;

struct VirtualSleep {
  explicit VirtualSleep(SessionClock::rep deadline) {
    std::lock_guard lock(sleepers_lock);
    at = sleepers.insert(deadline);
  }
  ~VirtualSleep() {
    std::lock_guard lock(sleepers_lock);
    sleepers.erase(at);
  }
  VirtualSleep(const VirtualSleep&) = delete;
  VirtualSleep& operator=(const VirtualSleep&) = delete;
  std::multiset<SessionClock::rep>::iterator at;
};

bool every_sleep_ahead() {
  std::lock_guard lock(sleepers_lock);
  return sleepers.empty() || *sleepers.begin() > virtual_now.load();
}
}  // namespace

SessionClock::time_point SessionClock::now() {
  if (virtual_mode.load()) return time_point(duration(virtual_now.load()));
  return time_point(std::chrono::steady_clock::now().time_since_epoch());
}

namespace session_clock {

void use_virtual() {
  virtual_now.store(std::chrono::steady_clock::now().time_since_epoch().count());
  virtual_mode.store(true);
}

void use_real() { virtual_mode.store(false); }

bool is_virtual() { return virtual_mode.load(); }

void advance(Duration by) {
  virtual_now.fetch_add(by.count());
  // A sleep that cannot wake (its thread blocked for good) costs this much, not a hang.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (!every_sleep_ahead() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

void poll_pause(Duration nominal) {
  std::this_thread::sleep_for(is_virtual() ? std::chrono::duration_cast<Duration>(virtual_step) : nominal);
}

boost::asio::awaitable<void> sleep_until(Instant deadline) {
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
  std::optional<VirtualSleep> noted;
  if (is_virtual()) noted.emplace(deadline.time_since_epoch().count());
  while (SessionClock::now() < deadline) {
    if (is_virtual()) {
      timer.expires_after(virtual_step);
    } else {
      timer.expires_after(deadline - SessionClock::now());
    }
    co_await timer.async_wait(boost::asio::use_awaitable);
  }
}

long long whole_seconds(Duration d) { return std::chrono::duration_cast<std::chrono::seconds>(d).count(); }

}  // namespace session_clock
}  // namespace quorin::native_voice
