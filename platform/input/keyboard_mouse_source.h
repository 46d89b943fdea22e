#pragma once
// Where the global keyboard and mouse-button records come from: XInput2 raw events of the user's
// X session (no extra rights, nothing outside the session), or a simulation that tests drive.
#include <condition_variable>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/input/key_record.h"

namespace quorin::input {

using RecordSink = std::function<void(const InputRecord&)>;

class KeyboardMouseSource {
 public:
  virtual ~KeyboardMouseSource() = default;
  // Connects and selects the raw events; a failure leaves nothing listening.
  virtual std::expected<void, std::string> open() = 0;
  // Hands every record to the sink, in order, until stop(); on the calling thread.
  virtual void run(const RecordSink& sink) = 0;
  // Safe from any thread; run() returns soon after.
  virtual void stop() = 0;
};

// Raw key and button events on the root window of $DISPLAY.
std::unique_ptr<KeyboardMouseSource> xinput2_source();

class SimulatedKeyboardMouse final : public KeyboardMouseSource {
 public:
  explicit SimulatedKeyboardMouse(std::string open_error = {}) : open_error_(std::move(open_error)) {}
  std::expected<void, std::string> open() override;
  void run(const RecordSink& sink) override;
  void stop() override;
  void push(InputRecord record);
  // Every pushed record has been through the sink.
  bool delivered();

 private:
  std::string open_error_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<InputRecord> pending_;
  bool in_sink_ = false;
  bool stopped_ = false;
};

}  // namespace quorin::input
