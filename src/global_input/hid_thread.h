#pragma once
// The "hid-input" thread: arms controller input while the page wants it (a capture or a call),
// batches reports behind an 8 ms timer, follows arrivals and removals, and reports which wanted
// bindings have their device connected.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/input/hid_platform.h"
#include "src/global_input/hid_state.h"

namespace quorin::hid_input {

// Posts to the thread: the wants or bindings changed; publish the state now; end.
inline constexpr std::uint32_t hid_reconfigure = 0x8051;
inline constexpr std::uint32_t hid_state_query = 0x8052;
inline constexpr std::uint32_t hid_quit = 0x0012;

inline constexpr std::uint8_t want_capture = 1;
inline constexpr std::uint8_t want_call = 2;

using PlatformFactory = std::function<std::shared_ptr<input::hid::HidPlatform>()>;

// The thread's steps, each on its own state.
void register_devices(HidThreadState& state, std::uint8_t want_flags);
void read_input_buffer(HidThreadState& state);
void refresh_devices(HidThreadState& state, bool force);
void close_device(HidThreadState& state, input::hid::DeviceHandle handle);
void handle_device_change(HidThreadState& state, const input::hid::DeviceChange& change);

class HidInput {
 public:
  explicit HidInput(PlatformFactory make_platform);
  ~HidInput();
  HidInput(const HidInput&) = delete;
  HidInput& operator=(const HidInput&) = delete;

  // The first call keeps the callbacks and starts the thread; later calls ask for a state report.
  void start(HidCallbacks callbacks);
  // Ignored until the thread has its loop.
  void post(std::uint32_t message);
  void set_want(std::uint8_t flags) { want_.store(flags); }
  std::uint8_t want() const { return want_.load(); }
  // Ends the thread within the limit; false when it did not end in time (it is left detached).
  bool stop(std::chrono::milliseconds limit);

 private:
  void main();
  void publish_loop(std::shared_ptr<input::hid::HidPlatform> loop);

  PlatformFactory make_platform_;
  std::atomic<std::uint8_t> want_{0};
  std::mutex loop_mutex_;
  std::shared_ptr<input::hid::HidPlatform> loop_;  // set while the loop runs
  std::mutex start_mutex_;
  bool started_ = false;
  HidCallbacks callbacks_;
  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> ended_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace quorin::hid_input
