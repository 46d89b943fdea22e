// One connection to the sound server with its own event thread (libpulse's threaded main loop).
// libpulse calls back on that thread with the loop's lock held; every other thread takes the lock
// before touching the connection.
#pragma once

#include <pulse/pulseaudio.h>

#include <expected>
#include <memory>
#include <string>

namespace quorin::audio_devices::pulse {

class Connection {
 public:
  // `server` empty: the user's own server. Never starts a server.
  static std::expected<std::unique_ptr<Connection>, std::string> open(const std::string& server);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  pa_threaded_mainloop* loop() const { return loop_; }
  pa_context* context() const { return context_; }
  // The reason of the last failure the server or libpulse reported.
  std::string error() const;
  // With the lock held: waits until the operation has finished or the connection has failed.
  void wait(pa_operation* operation) const;
  // From a libpulse callback: wakes a thread waiting in `wait`.
  void wake() const { pa_threaded_mainloop_signal(loop_, 0); }

 private:
  Connection() = default;

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  bool started_ = false;
};

// The loop's lock for the life of the object.
class Lock {
 public:
  explicit Lock(const Connection& connection) : loop_(connection.loop()) { pa_threaded_mainloop_lock(loop_); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  ~Lock() { pa_threaded_mainloop_unlock(loop_); }

 private:
  pa_threaded_mainloop* loop_;
};

}  // namespace quorin::audio_devices::pulse
