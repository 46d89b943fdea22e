#pragma once
// Ends a thread within a time limit: `nudge` is repeated until the thread reports that it ended,
// then it is joined; one that does not end in time is left detached. True when it was joined.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace quorin {

inline bool join_within(std::thread& thread, const std::atomic<bool>& ended, std::chrono::milliseconds limit,
                        const std::function<void()>& nudge) {
  if (!thread.joinable()) return true;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ended.load()) {
    nudge();
    if (std::chrono::steady_clock::now() >= deadline) {
      thread.detach();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  thread.join();
  return true;
}

}  // namespace quorin
