#include "src/net_probe/throttle.h"

namespace quorin::net_probe {

bool DiagnosisThrottle::admit(std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mutex_);
  // Whole seconds, fractions dropped: 1.9 s counts as 1.
  if (last_ && std::chrono::duration_cast<std::chrono::seconds>(now - *last_).count() < 2) return false;
  last_ = now;
  return true;
}

}  // namespace quorin::net_probe
