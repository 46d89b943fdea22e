#include "platform/shell/spent_bytes.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

namespace quorin::shell {

namespace {

constexpr std::size_t kSizesTaken = 4;

struct Spent {
  std::mutex mutex;
  std::deque<Bytes> kept;          // oldest first
  std::deque<std::size_t> wanted;  // the last large sizes asked for, newest first
  std::size_t bytes = 0;
};

Spent& spent() {
  static Spent instance;
  return instance;
}

}  // namespace

Bytes reused_bytes(std::size_t size) {
  if (size >= kSmallestSpent) {
    Spent& pool = spent();
    std::lock_guard lock(pool.mutex);
    if (const auto asked = std::ranges::find(pool.wanted, size); asked != pool.wanted.end()) pool.wanted.erase(asked);
    pool.wanted.push_front(size);
    if (pool.wanted.size() > kSizesTaken) pool.wanted.pop_back();
    // The newest first: its pages are the likeliest still in the caches.
    const auto found =
        std::find_if(pool.kept.rbegin(), pool.kept.rend(), [&](const Bytes& b) { return b.size() == size; });
    if (found != pool.kept.rend()) {
      Bytes reused = std::move(*found);
      pool.kept.erase(std::next(found).base());
      pool.bytes -= size;
      return reused;
    }
  }
  return Bytes(size);
}

void give_back(Bytes spent_message) {
  const std::size_t size = spent_message.size();
  if (size < kSmallestSpent || size > kSpentBytesLimit) return;
  Spent& pool = spent();
  std::deque<Bytes> evicted;  // freed outside the lock
  std::lock_guard lock(pool.mutex);
  // A size nobody takes would only hold memory.
  if (std::ranges::find(pool.wanted, size) == pool.wanted.end()) return;
  while (!pool.kept.empty() && (pool.kept.size() >= kSpentKept || pool.bytes + size > kSpentBytesLimit)) {
    pool.bytes -= pool.kept.front().size();
    evicted.push_back(std::move(pool.kept.front()));
    pool.kept.pop_front();
  }
  pool.bytes += size;
  pool.kept.push_back(std::move(spent_message));
}

std::size_t spent_bytes_kept() {
  Spent& pool = spent();
  std::lock_guard lock(pool.mutex);
  return pool.bytes;
}

}  // namespace quorin::shell
