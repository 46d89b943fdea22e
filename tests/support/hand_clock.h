#pragma once
// A clock for the music preview that stands until the test moves it; waits see a move within a few
// milliseconds of the machine's time.
#include "src/music/clock.h"

namespace test_support {

class HandClock final : public quorin::music::Clock {
 public:
  quorin::music::Instant now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  std::int64_t system_ticks() override {
    std::lock_guard lock(mutex_);
    return ticks_;
  }
  bool wait(quorin::music::Wake& wake, quorin::music::Instant deadline) override {
    while (now() < deadline) {
      if (wake.take(std::chrono::milliseconds(2))) return true;
    }
    return wake.take(std::chrono::milliseconds(0));
  }
  void advance(std::chrono::milliseconds by) {
    std::lock_guard lock(mutex_);
    now_ += by;
    ticks_ += by.count() * 10'000;
  }

 private:
  std::mutex mutex_;
  quorin::music::Instant now_{};
  std::int64_t ticks_ = 133'000'000'000'000'000;  // a day in 2022, in ticks since 1601
};

}  // namespace test_support
