#pragma once
// An unbounded first-in-first-out channel: any number of senders, one receiver. Once the receiver
// is gone, sends fail and their messages are dropped.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quorin::channel {

template <class T>
struct State {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<T> items;
  bool receiver_gone = false;
};

template <class T>
class Sender {
 public:
  explicit Sender(std::shared_ptr<State<T>> state) : state_(std::move(state)) {}
  bool send(T item) const {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->receiver_gone) return false;
      state_->items.push_back(std::move(item));
    }
    state_->ready.notify_one();
    return true;
  }

 private:
  std::shared_ptr<State<T>> state_;
};

template <class T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<State<T>> state) : state_(std::move(state)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&&) noexcept = default;
  ~Receiver() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->receiver_gone = true;
    state_->items.clear();
  }

  // The next message, waiting at most `limit`; none when nothing came.
  std::optional<T> receive(std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->mutex);
    if (!state_->ready.wait_for(lock, limit, [&] { return !state_->items.empty(); })) return std::nullopt;
    T item = std::move(state_->items.front());
    state_->items.pop_front();
    return item;
  }

 private:
  std::shared_ptr<State<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make() {
  auto state = std::make_shared<State<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace quorin::channel
