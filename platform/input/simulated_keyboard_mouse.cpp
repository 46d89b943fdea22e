#include "platform/input/keyboard_mouse_source.h"

namespace quorin::input {

std::expected<void, std::string> SimulatedKeyboardMouse::open() {
  if (!open_error_.empty()) return std::unexpected(open_error_);
  return {};
}

void SimulatedKeyboardMouse::run(const RecordSink& sink) {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopped_ || !pending_.empty(); });
    if (stopped_) return;
    InputRecord record = pending_.front();
    pending_.pop_front();
    in_sink_ = true;
    lock.unlock();
    sink(record);
    lock.lock();
    in_sink_ = false;
    changed_.notify_all();
  }
}

void SimulatedKeyboardMouse::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}

void SimulatedKeyboardMouse::push(InputRecord record) {
  std::lock_guard lock(mutex_);
  pending_.push_back(record);
  changed_.notify_all();
}

bool SimulatedKeyboardMouse::delivered() {
  std::lock_guard lock(mutex_);
  return pending_.empty() && !in_sink_;
}

}  // namespace quorin::input
