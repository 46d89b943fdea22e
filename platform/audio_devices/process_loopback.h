// The loopback of chosen processes' sound: what a process tree plays (include) or everything
// else the machine plays (exclude), as 48 kHz 32-bit float stereo. An activation names the target
// and completes later, or never; the activated client is set up, started, and read packet by
// packet after an event wait.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

namespace quorin::audio_devices::loopback {

inline constexpr std::uint32_t kIncludeTree = 0;
inline constexpr std::uint32_t kExcludeTree = 1;
inline constexpr std::uint32_t kSampleRate = 48000;
inline constexpr std::uint32_t kBytesPerFrame = 8;

struct LoopbackTarget {
  std::uint32_t process_id = 0;
  std::uint32_t mode = kIncludeTree;
  bool operator==(const LoopbackTarget&) const = default;
};

// One packet as the device lends it until release: `frames` stereo pairs, or none to read when
// the device marked it silent.
struct PacketView {
  std::uint32_t frames = 0;
  bool silent = false;
  std::span<const float> samples;
};

// Used on the capture thread only. Failures are the device's own error texts.
class LoopbackClient {
 public:
  virtual ~LoopbackClient() = default;
  virtual std::expected<void, std::string> initialize() = 0;
  virtual std::expected<void, std::string> start() = 0;
  // Waits on the capture clock up to `limit`: true when a packet is waiting, false on time-out.
  virtual std::expected<bool, std::string> wait(std::chrono::milliseconds limit) = 0;
  // Frames of the next packet; 0 when none is waiting.
  virtual std::expected<std::uint32_t, std::string> next_packet_frames() = 0;
  virtual std::expected<PacketView, std::string> get_buffer() = 0;
  virtual std::expected<void, std::string> release_buffer(std::uint32_t frames) = 0;
  virtual void stop() = 0;
};

// How an activation ended, as the device tells it.
struct ActivationFailure {
  enum class Kind { unreadable, refused, empty, wrong_interface } kind;
  std::string error;
};

class Activation {
 public:
  virtual ~Activation() = default;
  // Waits on the capture clock for the activation to complete; false when it did not in time.
  virtual bool wait(std::chrono::milliseconds limit) = 0;
  virtual std::expected<std::unique_ptr<LoopbackClient>, ActivationFailure> result() = 0;
};

class ProcessLoopback {
 public:
  virtual ~ProcessLoopback() = default;
  // Whether this machine can capture sound at all (its sound server answers).
  virtual bool available() = 0;
  // Asks for a client of the target; a refused request is the device's error text.
  virtual std::expected<std::unique_ptr<Activation>, std::string> activate(LoopbackTarget target) = 0;
};

}  // namespace quorin::audio_devices::loopback
