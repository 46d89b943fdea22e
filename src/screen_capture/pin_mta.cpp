#include "src/screen_capture/pin_mta.h"

#include <atomic>
#include <mutex>

namespace quorin::screen_capture::com {

namespace {
std::once_flag pinned_once;
std::atomic<bool> pinned{false};
}  // namespace

void pin_mta() {
  std::call_once(pinned_once, [] { pinned.store(true); });
}

bool mta_pinned() { return pinned.load(); }

}  // namespace quorin::screen_capture::com
