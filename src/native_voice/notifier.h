#pragma once
// A wake-up that is remembered once while nobody listens: the listener, once attached, is called
// for every signal (and at once for a signal that came before it).
#include <functional>
#include <mutex>

namespace quorin::native_voice {

class Notifier {
 public:
  void notify() {
    std::function<void()> listener;
    {
      std::lock_guard lock(mutex_);
      if (!listener_) {
        pending_ = true;
        return;
      }
      listener = listener_;
    }
    listener();
  }

  // An empty function detaches the listener.
  void listen(std::function<void()> listener) {
    std::function<void()> call_now;
    {
      std::lock_guard lock(mutex_);
      listener_ = std::move(listener);
      if (pending_ && listener_) {
        pending_ = false;
        call_now = listener_;
      }
    }
    if (call_now) call_now();
  }

  // Takes a signal remembered while nobody listened.
  bool take_pending() {
    std::lock_guard lock(mutex_);
    const bool pending = pending_;
    pending_ = false;
    return pending;
  }

 private:
  std::mutex mutex_;
  std::function<void()> listener_;
  bool pending_ = false;
};

}  // namespace quorin::native_voice
