#pragma once
// The keyboard and mouse-button listener: a thread of its own reads the session's raw records
// and hands every named transition to the shell's input handler, one at a time.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/input/keyboard_mouse_source.h"
#include "platform/shell/app.h"

namespace quorin::hid_input {

using InputCallback = std::function<void(std::string name, bool pressed)>;
using SourceFactory = std::function<std::shared_ptr<input::KeyboardMouseSource>()>;

// "global-input-ready" with `ok` to the main window; on false the started flag is cleared first
// so that the next "enable-global-input" starts the listener again.
void emit_global_input_ready(shell::App& app, std::atomic<bool>& started, bool ok);

class RawInputListener {
 public:
  explicit RawInputListener(SourceFactory make_source) : make_source_(std::move(make_source)) {}
  ~RawInputListener();
  RawInputListener(const RawInputListener&) = delete;
  RawInputListener& operator=(const RawInputListener&) = delete;

  // Starts the thread; a listener that failed may be started again.
  void start(shell::App& app, std::shared_ptr<std::atomic<bool>> started, InputCallback callback);
  bool stop(std::chrono::milliseconds limit);

 private:
  SourceFactory make_source_;
  std::mutex mutex_;
  std::thread thread_;
  std::shared_ptr<input::KeyboardMouseSource> source_;
  std::shared_ptr<std::atomic<bool>> ended_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace quorin::hid_input
