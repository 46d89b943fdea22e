#pragma once
// The handle the screen slot keeps for a running capture, and what stopping it means: the stop flag
// is set and the thread is waited for within a limit; a thread that does not end in time is left
// running, marked as hung, and its clean-up is logged as unconfirmed.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/capture/clock.h"
#include "src/screen_capture/source.h"
#include "src/screen_capture/stats.h"

namespace quorin::screen_capture {

inline constexpr char kThreadName[] = "quoval-screen-capture";
inline constexpr auto kJoinLimit = std::chrono::seconds(5);

struct CaptureWorker {
  std::shared_ptr<std::atomic<bool>> stop;
  std::shared_ptr<CaptureStats> stats;
  std::shared_ptr<std::atomic<bool>> running;
  std::shared_ptr<CaptureSource> source;
  std::shared_ptr<std::atomic<bool>> ended;  // set by the thread as its last act
  std::thread thread;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool hung = false;
};

// True when the thread ended within the limit (its clean-up is confirmed).
bool stop_worker(CaptureWorker& worker);

// Sets `stop` and waits for `ended` within kJoinLimit: then joins; else detaches and marks `hung`.
bool stop_and_join(std::atomic<bool>& stop, const std::shared_ptr<std::atomic<bool>>& ended, std::thread& thread,
                   bool& hung);

// The name as the system keeps it: at most 15 bytes.
std::string system_thread_name(std::string_view name);

}  // namespace quorin::screen_capture
