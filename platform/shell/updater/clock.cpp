#include "platform/shell/updater/clock.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorin::updater {

namespace {

// One waiting thread per alarm: the updater keeps at most a few at a time. The ring runs under the
// alarm's lock, so a drop waits for a ring in progress.
struct SteadyAlarm {
  std::mutex mutex;
  std::condition_variable woken;
  bool dropped = false;
  std::thread waiter;
};

void drop(void* raw) {
  auto* alarm = static_cast<SteadyAlarm*>(raw);
  {
    std::lock_guard lock(alarm->mutex);
    alarm->dropped = true;
  }
  alarm->woken.notify_all();
  alarm->waiter.join();
  delete alarm;
}

class Steady final : public Clock {
 public:
  Instant now() const override { return std::chrono::steady_clock::now(); }
  Alarm alarm(Instant at, std::function<void()> ring) override {
    auto* alarm = new SteadyAlarm;
    alarm->waiter = std::thread([alarm, at, ring = std::move(ring)] {
      std::unique_lock lock(alarm->mutex);
      if (!alarm->woken.wait_until(lock, at, [alarm] { return alarm->dropped; })) ring();
    });
    return Alarm(alarm, drop);
  }
};

}  // namespace

Clock& steady_clock() {
  static Steady clock;
  return clock;
}

}  // namespace quorin::updater
