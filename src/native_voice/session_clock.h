#pragma once
// The one clock every deadline of a voice session is measured on. It is the steady clock, or, once a
// test switches it, a virtual clock that moves only when the test advances it, so deadlines of many
// seconds can be proven without waiting for them.
#include <chrono>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

namespace quorin::native_voice {

struct SessionClock {
  using duration = std::chrono::steady_clock::duration;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<SessionClock>;
  static constexpr bool is_steady = true;
  static time_point now();
};

using Instant = SessionClock::time_point;
using Duration = SessionClock::duration;

namespace session_clock {
// Switches to the virtual clock (starting where the steady clock stands) or back.
void use_virtual();
void use_real();
bool is_virtual();
// Moves the virtual clock on and waits until the sleeps it ended have woken.
void advance(Duration by);

// A pause between two polls of a bounded wait: `nominal` on the steady clock, one real
// millisecond on the virtual one (the deadline, not the pause, decides the wait's length).
void poll_pause(Duration nominal);

// Suspends until `deadline` has passed on the session clock.
boost::asio::awaitable<void> sleep_until(Instant deadline);

// Whole seconds of a duration, for the log and failure texts.
long long whole_seconds(Duration d);
}  // namespace session_clock

}  // namespace quorin::native_voice
