#pragma once
// The native screen share as its commands and the shell's resets see it.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "src/screen_capture/states.h"

namespace quorin::native_share {

struct ПоказНатив {
  std::atomic<std::uint64_t> page_epoch{0};
  std::mutex mutex;
  bool running = false;
  screen_capture::CaptureRequestGate gate;
};

}  // namespace quorin::native_share
