#pragma once
// A clock that moves only when the test advances it; alarms ring on the advancing thread.
#include <map>
#include <mutex>
#include <vector>

#include "platform/shell/updater/clock.h"

namespace quorin::updater::testing {

class VirtualClock final : public Clock {
 public:
  Instant now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }

  Alarm alarm(Instant at, std::function<void()> ring) override {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = ++last_id_;
    alarms_.emplace(id, Entry{at, std::move(ring)});
    return Alarm(new Handle{this, id}, [](void* raw) {
      auto* handle = static_cast<Handle*>(raw);
      std::lock_guard ringing(handle->clock->ringing_);
      std::lock_guard held(handle->clock->mutex_);
      handle->clock->alarms_.erase(handle->id);
      delete handle;
    });
  }

  void advance(Duration by) {
    std::lock_guard ringing(ringing_);
    std::vector<std::function<void()>> due;
    {
      std::lock_guard lock(mutex_);
      now_ += by;
      for (auto it = alarms_.begin(); it != alarms_.end();) {
        if (it->second.at <= now_) {
          due.push_back(std::move(it->second.ring));
          it = alarms_.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (auto& ring : due) ring();
  }

  // Alarms ever set, dropped ones included.
  std::size_t made() const {
    std::lock_guard lock(mutex_);
    return last_id_;
  }

  std::size_t waiting() const {
    std::lock_guard lock(mutex_);
    return alarms_.size();
  }

 private:
  struct Entry {
    Instant at;
    std::function<void()> ring;
  };
  struct Handle {
    VirtualClock* clock;
    std::uint64_t id;
  };
  mutable std::mutex mutex_;
  std::mutex ringing_;
  Instant now_ = Instant{} + std::chrono::hours(1);
  std::uint64_t last_id_ = 0;
  std::map<std::uint64_t, Entry> alarms_;
};

}  // namespace quorin::updater::testing
