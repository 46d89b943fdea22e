#pragma once
// The clock every capture deadline is measured on: the steady clock, or, once a test switches it, a
// virtual clock. Virtual time stands while any thread that takes part in it is running and jumps to
// the earliest deadline once all of them wait, so seconds of capture pass without waiting for them.
#include <chrono>
#include <cstdint>
#include <functional>

namespace quorin::capture::clock {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

Instant now();
// Microseconds since the UNIX epoch; on the virtual clock it moves with virtual time.
std::uint64_t wall_us();

// Waits until `ready()` holds or `deadline` has passed; true when ready. `ready` is called under
// the clock's lock and must not call poke(). Every poke() makes the waiters look again.
bool wait_until(Instant deadline, const std::function<bool()>& ready);
void sleep_until(Instant deadline);
void sleep_for(Duration d);
void poke();

// A thread that takes part in virtual time: made on the spawning side (so time cannot move before
// the thread runs), moved into the thread, which calls enter(). Inert on the steady clock.
class Participant {
 public:
  Participant();
  Participant(Participant&& other) noexcept;
  Participant& operator=(Participant&&) = delete;
  ~Participant();
  // Called first thing in the thread it was made for.
  void enter();

 private:
  bool active_ = false;
  bool entered_ = false;
};

// While it lives, the thread that made it is counted as waiting (for a join or another blocking
// call outside the clock), so virtual time may move meanwhile.
class Aside {
 public:
  Aside();
  ~Aside();
  Aside(const Aside&) = delete;
  Aside& operator=(const Aside&) = delete;
};

void use_virtual();
void use_real();
bool is_virtual();

}  // namespace quorin::capture::clock
