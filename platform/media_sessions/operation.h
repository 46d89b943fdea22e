#pragma once
// A call that finishes later. The caller may ask to be told when it finishes, and may cancel it;
// a cancelled call still finishes (with its own answer or a failure), so a waiter can see it end.
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace quorin::media_sessions {

template <class T>
class Operation {
 public:
  using Result = std::expected<T, std::string>;

  Operation() : state_(std::make_shared<State>()) {}
  static Operation done(Result result) {
    Operation op;
    op.finish(std::move(result));
    return op;
  }

  // The first answer counts; later ones are dropped.
  void finish(Result result) const {
    std::function<void()> notify;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->result) return;
      state_->result = std::move(result);
      notify = state_->notify;
    }
    if (notify) notify();
  }
  // Called once when the call finishes, at once when it has already.
  void on_finish(std::function<void()> notify) const {
    bool finished = false;
    {
      std::lock_guard lock(state_->mutex);
      state_->notify = notify;
      finished = state_->result.has_value();
    }
    if (finished && notify) notify();
  }
  std::optional<Result> result() const {
    std::lock_guard lock(state_->mutex);
    return state_->result;
  }
  void cancel() const {
    std::function<void()> hook;
    {
      std::lock_guard lock(state_->mutex);
      state_->cancelled = true;
      hook = state_->on_cancel;
    }
    if (hook) hook();
  }
  bool cancelled() const {
    std::lock_guard lock(state_->mutex);
    return state_->cancelled;
  }
  // What the provider does when the caller cancels.
  void on_cancel(std::function<void()> hook) const {
    std::lock_guard lock(state_->mutex);
    state_->on_cancel = std::move(hook);
  }

 private:
  struct State {
    std::mutex mutex;
    std::optional<Result> result;
    std::function<void()> notify;
    std::function<void()> on_cancel;
    bool cancelled = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace quorin::media_sessions
