// A simulated process loopback for tests: synthetic players, each a tone played by a real
// process, chosen by the target's process tree as the system would; 10 ms packets on the capture
// clock. The activation and the packets can be told to misbehave.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio_devices/process_loopback.h"

namespace quorin::audio_devices::loopback {

struct SimulatedPlayers {
  enum class Activation { completes, never, refused, fails, empty, wrong_interface };

  std::mutex lock;
  std::map<std::uint32_t, double> tones;  // pid → frequency in Hz, amplitude 0.25
  Activation activation = Activation::completes;
  bool silent_packets = false;  // every packet comes flagged silent
  bool reachable = true;
  std::vector<LoopbackTarget> activated;  // the targets asked for, in order
};

std::shared_ptr<ProcessLoopback> simulated_process_loopback(std::shared_ptr<SimulatedPlayers> players);

}  // namespace quorin::audio_devices::loopback
