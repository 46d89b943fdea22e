#pragma once
// A counting pool of permits that is only ever tried, never waited on; a permit goes back to its
// pool when it is dropped.
#include <atomic>
#include <memory>
#include <optional>
#include <utility>

namespace quorin::native_voice {

class PermitPool;

class Permit {
 public:
  explicit Permit(std::shared_ptr<PermitPool> pool) : pool_(std::move(pool)) {}
  Permit(Permit&&) noexcept = default;
  Permit& operator=(Permit&& other) noexcept {
    if (this != &other) {
      give_back();
      pool_ = std::move(other.pool_);
    }
    return *this;
  }
  ~Permit() { give_back(); }

 private:
  void give_back();
  std::shared_ptr<PermitPool> pool_;
};

class PermitPool : public std::enable_shared_from_this<PermitPool> {
 public:
  explicit PermitPool(int permits) : free_(permits) {}
  std::optional<Permit> try_take() {
    int free = free_.load();
    while (free > 0) {
      if (free_.compare_exchange_weak(free, free - 1)) return Permit(shared_from_this());
    }
    return std::nullopt;
  }
  int available() const { return free_.load(); }
  void give_back() { free_.fetch_add(1); }

 private:
  std::atomic<int> free_;
};

inline void Permit::give_back() {
  if (auto pool = std::exchange(pool_, nullptr)) pool->give_back();
}

}  // namespace quorin::native_voice
