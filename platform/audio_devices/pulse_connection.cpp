/*
 * Opens a connection to the sound server, blocks until it is ready or has failed, and tears it
 * down again. The event thread and the callers meet on the loop's lock: state changes signal the
 * loop, and the waiting loops check their condition again after each wake-up.
 */
#include "platform/audio_devices/pulse_connection.h"

namespace quorin::audio_devices::pulse {

std::expected<std::unique_ptr<Connection>, std::string> Connection::open(const std::string& server) {
  std::unique_ptr<Connection> connection(new Connection);
  connection->loop_ = pa_threaded_mainloop_new();
  if (connection->loop_ == nullptr) return std::unexpected("sound server: no event loop");
  connection->context_ = pa_context_new(pa_threaded_mainloop_get_api(connection->loop_), "Quorin");
  if (connection->context_ == nullptr) return std::unexpected("sound server: no context");
  pa_context_set_state_callback(
      connection->context_, [](pa_context*, void* self) { static_cast<Connection*>(self)->wake(); }, connection.get());
  if (pa_context_connect(connection->context_, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOAUTOSPAWN,
                         nullptr) < 0) {
    return std::unexpected("sound server: " + connection->error());
  }
  if (pa_threaded_mainloop_start(connection->loop_) < 0) return std::unexpected("sound server: no event thread");
  connection->started_ = true;
  // Held from the first state check, so a change cannot slip in between the check and the wait. On
  // failure it is released before the connection is destroyed, because stopping the loop joins its
  // thread and must not happen under the lock.
  Lock lock(*connection);
  for (;;) {
    const pa_context_state_t state = pa_context_get_state(connection->context_);
    if (state == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(state)) return std::unexpected("sound server: " + connection->error());
    pa_threaded_mainloop_wait(connection->loop_);
  }
  return connection;
}

Connection::~Connection() {
  if (context_ != nullptr) {
    if (started_) pa_threaded_mainloop_lock(loop_);
    // Cleared first, because disconnecting changes the state and would call back into an object
    // being destroyed.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    if (started_) pa_threaded_mainloop_unlock(loop_);
  }
  if (loop_ != nullptr) {
    if (started_) pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
  }
}

std::string Connection::error() const { return pa_strerror(pa_context_errno(context_)); }

// Uses up the caller's reference to the operation. The operation's own callback has to signal the
// loop; a null operation returns at once.
void Connection::wait(pa_operation* operation) const {
  if (operation == nullptr) return;
  while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING &&
         PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
    pa_threaded_mainloop_wait(loop_);
  }
  pa_operation_unref(operation);
}

}  // namespace quorin::audio_devices::pulse
