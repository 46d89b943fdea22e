#include "src/global_input/raw_input.h"

#include "src/global_input/key_names.h"
#include "base/join_within.h"

namespace quorin::hid_input {

namespace {

constexpr const char* ready_window = "main";

// Deliveries hold the sink's lock for the handler's call: events reach it one at a time, in order.
struct RawInputSink {
  std::mutex mutex;
  InputCallback callback;

  void deliver(std::string name, bool pressed) {
    std::lock_guard lock(mutex);
    if (callback) callback(std::move(name), pressed);
  }
};

void raw_input_thread_main(shell::App& app, std::shared_ptr<std::atomic<bool>> started,
                           std::shared_ptr<input::KeyboardMouseSource> source, std::shared_ptr<RawInputSink> sink,
                           std::shared_ptr<std::atomic<bool>> ended) {
  try {
    if (!source || !source->open()) {
      emit_global_input_ready(app, *started, false);
      ended->store(true);
      return;
    }
    emit_global_input_ready(app, *started, true);
    source->run([&](const input::InputRecord& record) {
      for (auto& [name, pressed] : named_inputs(record)) sink->deliver(std::move(name), pressed);
    });
  } catch (...) {
    // A fault ends the listener; the page learns that global input is gone.
    emit_global_input_ready(app, *started, false);
  }
  ended->store(true);
}

}  // namespace

void emit_global_input_ready(shell::App& app, std::atomic<bool>& started, bool ok) {
  if (!ok) started.store(false);
  (void)app.emit_to(ready_window, "global-input-ready", shell::Json(ok));
}

RawInputListener::~RawInputListener() { (void)stop(std::chrono::seconds(2)); }

void RawInputListener::start(shell::App& app, std::shared_ptr<std::atomic<bool>> started, InputCallback callback) {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) {
    if (!ended_->load()) return;
    thread_.join();
  }
  auto sink = std::make_shared<RawInputSink>();
  sink->callback = std::move(callback);
  source_ = make_source_();
  ended_ = std::make_shared<std::atomic<bool>>(false);
  try {
    thread_ = std::thread(raw_input_thread_main, std::ref(app), started, source_, sink, ended_);
  } catch (const std::system_error&) {
    emit_global_input_ready(app, *started, false);
  }
}

bool RawInputListener::stop(std::chrono::milliseconds limit) {
  std::lock_guard lock(mutex_);
  return join_within(thread_, *ended_, limit, [this] {
    if (source_) source_->stop();
  });
}

}  // namespace quorin::hid_input
