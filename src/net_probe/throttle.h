#pragma once
// At most one diagnosis every two seconds: the instant the last accepted one began.
#include <chrono>
#include <mutex>
#include <optional>

namespace quorin::net_probe {

class DiagnosisThrottle {
 public:
  // True when at least two whole seconds have passed since the last accepted call (or there was
  // none); only then does `now` become the last accepted instant.
  bool admit(std::chrono::steady_clock::time_point now);

 private:
  std::mutex mutex_;
  std::optional<std::chrono::steady_clock::time_point> last_;
};

}  // namespace quorin::net_probe
