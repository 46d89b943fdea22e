// A simulated system-output loopback for tests: plays a steady tone in 10 ms buffers, and can be
// told to refuse its start or to end by itself after a number of buffers.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/audio_devices/loopback.h"

namespace quorin::audio_devices::loopback {

struct SimulatedLoopbackControl {
  std::mutex lock;
  std::optional<std::string> refuse;  // the start fails with this text
  std::optional<int> end_after;       // buffers before the capture ends by itself
  std::atomic<int> attempts{0};
  std::atomic<int> opened{0};
  std::atomic<int> buffers{0};
};

// A factory of simulated sources sharing one control.
SourceFactory simulated_loopback(std::shared_ptr<SimulatedLoopbackControl> control);

}  // namespace quorin::audio_devices::loopback
