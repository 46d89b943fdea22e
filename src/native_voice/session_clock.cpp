#include "src/native_voice/session_clock.h"

#include <atomic>
#include <thread>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace quorin::native_voice {

namespace {
std::atomic<bool> virtual_mode{false};
std::atomic<SessionClock::rep> virtual_now{0};
constexpr auto virtual_step = std::chrono::milliseconds(1);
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

void advance(Duration by) { virtual_now.fetch_add(by.count()); }

void poll_pause(Duration nominal) {
  std::this_thread::sleep_for(is_virtual() ? std::chrono::duration_cast<Duration>(virtual_step) : nominal);
}

boost::asio::awaitable<void> sleep_until(Instant deadline) {
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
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
