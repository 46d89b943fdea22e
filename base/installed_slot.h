#pragma once
// A process-wide slot that start-up (or a test) fills with the implementation of an interface, and
// that callers read under its lock; an empty slot means "not installed here".
#include <memory>
#include <mutex>
#include <utility>

namespace quorin {

template <class T>
class InstalledSlot {
 public:
  void install(std::shared_ptr<T> value) {
    std::lock_guard guard(lock_);
    value_ = std::move(value);
  }
  // The first installation wins; later ones are ignored.
  void install_first(std::shared_ptr<T> value) {
    std::lock_guard guard(lock_);
    if (!value_) value_ = std::move(value);
  }
  std::shared_ptr<T> get() const {
    std::lock_guard guard(lock_);
    return value_;
  }

 private:
  mutable std::mutex lock_;
  std::shared_ptr<T> value_;
};

}  // namespace quorin
