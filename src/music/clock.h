#pragma once
// The music preview's time and its wake-up: the machine's clocks, or a clock a test moves by hand.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace quorin::music {

using Instant = std::chrono::steady_clock::time_point;

// Holds at most one pending signal: a burst of notices wakes its waiter once.
class Wake {
 public:
  void signal() {
    {
      std::lock_guard lock(mutex_);
      pending_ = true;
    }
    ready_.notify_all();
  }
  // Takes the pending signal, waiting at most `limit` of the machine's time for one.
  bool take(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    const bool got = ready_.wait_for(lock, limit, [&] { return pending_; });
    pending_ = false;
    return got;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  bool pending_ = false;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() = 0;
  // 100-ns ticks since 1601-01-01 UTC.
  virtual std::int64_t system_ticks() = 0;
  // Until `wake` is signalled or `deadline` has passed; true when signalled.
  virtual bool wait(Wake& wake, Instant deadline) = 0;
};

std::shared_ptr<Clock> machine_clock();

}  // namespace quorin::music
