#pragma once
// A one-shot reply: the answering side writes one value or goes away without one; the asking side
// polls, and may give up, after which an answer is discarded.
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "src/native_voice/session_clock.h"

namespace quorin::native_voice {

template <class T>
struct ReplyState {
  std::mutex mutex;
  std::optional<T> value;
  bool answered_or_gone = false;
  bool asker_gone = false;
};

template <class T>
class ReplySender {
 public:
  ReplySender() = default;
  explicit ReplySender(std::shared_ptr<ReplyState<T>> state) : state_(std::move(state)) {}
  ReplySender(ReplySender&&) noexcept = default;
  ReplySender& operator=(ReplySender&& other) noexcept {
    close();
    state_ = std::move(other.state_);
    return *this;
  }
  ~ReplySender() { close(); }

  // False when nobody waits any more (the value is dropped).
  bool send(T value) {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    const bool taken = !state_->asker_gone && !state_->answered_or_gone;
    if (taken) state_->value = std::move(value);
    state_->answered_or_gone = true;
    return taken;
  }

  bool asker_waiting() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return !state_->asker_gone;
  }

 private:
  void close() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->answered_or_gone = true;
  }
  std::shared_ptr<ReplyState<T>> state_;
};

template <class T>
class ReplyReceiver {
 public:
  explicit ReplyReceiver(std::shared_ptr<ReplyState<T>> state) : state_(std::move(state)) {}
  ReplyReceiver(ReplyReceiver&&) noexcept = default;
  ReplyReceiver& operator=(ReplyReceiver&&) noexcept = default;
  ~ReplyReceiver() { give_up(); }

  struct Polled {
    std::optional<T> value;
    bool closed = false;  // answered (value present) or the answering side went away
  };
  Polled poll() {
    std::lock_guard lock(state_->mutex);
    return {std::exchange(state_->value, std::nullopt), state_->answered_or_gone};
  }

  void give_up() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->asker_gone = true;
    state_->value.reset();
  }

  // Polls every `pause` until an answer, the slot's closing or the deadline; gives up at the end.
  std::optional<T> wait_until(Instant deadline, Duration pause) {
    for (;;) {
      auto polled = poll();
      if (polled.value) return std::move(polled.value);
      if (polled.closed || SessionClock::now() >= deadline) {
        give_up();
        return std::nullopt;
      }
      session_clock::poll_pause(pause);
    }
  }

 private:
  std::shared_ptr<ReplyState<T>> state_;
};

template <class T>
std::pair<ReplySender<T>, ReplyReceiver<T>> make_reply() {
  auto state = std::make_shared<ReplyState<T>>();
  return {ReplySender<T>(state), ReplyReceiver<T>(state)};
}

}  // namespace quorin::native_voice
