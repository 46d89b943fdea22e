#include "src/music/clock.h"

#include "platform/media_sessions/session.h"

namespace quorin::music {

namespace {

class MachineClock final : public Clock {
 public:
  Instant now() override { return std::chrono::steady_clock::now(); }
  std::int64_t system_ticks() override {
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
    return media_sessions::kUnixEpochTicks + us.count() * 10;
  }
  bool wait(Wake& wake, Instant deadline) override {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now());
    return wake.take(std::max(left, std::chrono::milliseconds(0)));
  }
};

}  // namespace

std::shared_ptr<Clock> machine_clock() {
  static const auto clock = std::make_shared<MachineClock>();
  return clock;
}

}  // namespace quorin::music
