// The system-output loopback: a capture of everything the machine plays, pushed as interleaved
// 32-bit float stereo pairs into a sink (the audio path's loopback reference ring). The source is
// installed once by the program (the default sink's monitor) or by a test (a simulated one).
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace quorin::audio_devices::loopback {

// One opened capture, used on the capture thread only.
class LoopbackSource {
 public:
  virtual ~LoopbackSource() = default;
  virtual std::expected<void, std::string> open() = 0;
  // Waits up to 40 ms and appends what arrived (stereo pairs); false once the capture ended.
  virtual bool read(std::vector<float>& pairs) = 0;
};

using SourceFactory = std::function<std::unique_ptr<LoopbackSource>()>;
using ReferenceSink = std::function<void(std::span<const std::uint8_t>)>;

// Installs (or with an empty factory removes) the loopback of this machine.
void install_loopback(SourceFactory factory, ReferenceSink sink);
bool loopback_available();

// Owns one capture thread; dropping it stops the capture and joins the thread.
class LoopbackHandle {
 public:
  struct State {
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    std::thread thread;
  };
  explicit LoopbackHandle(std::unique_ptr<State> state) : state_(std::move(state)) {}
  LoopbackHandle(LoopbackHandle&&) noexcept = default;
  LoopbackHandle& operator=(LoopbackHandle&&) noexcept;
  ~LoopbackHandle();
  bool running() const { return state_ && state_->running.load(); }

 private:
  void stop();
  std::unique_ptr<State> state_;
};

// Starts the thread "quoval-audio-loopback" and waits at most 6 s for it to report that capture
// runs. mode 1 with process 4 is the whole system output.
std::expected<LoopbackHandle, std::string> start_loopback_capture(std::uint32_t mode, std::uint32_t process_id);

}  // namespace quorin::audio_devices::loopback
