#pragma once
// The clock the updater's limits are measured on: the steady clock in the program, a clock that
// moves only when told in tests, so that limits of a minute are proven without waiting for them.
#include <chrono>
#include <functional>
#include <memory>

namespace quorin::updater {

using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

// Dropping the alarm cancels it; once the drop returns, its callback is not running and never runs.
using Alarm = std::unique_ptr<void, void (*)(void*)>;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() const = 0;
  // Calls `ring` once, from a thread of the clock's own, when `at` has passed; `ring` must not drop
  // its own alarm.
  virtual Alarm alarm(Instant at, std::function<void()> ring) = 0;
};

Clock& steady_clock();

}  // namespace quorin::updater
