// The sound server's devices through libpulse (PipeWire desktops serve the same protocol): sinks
// are playout devices and sources other than monitors are recording devices, each named by an id
// of ours made from the server's device name, which stays the same across restarts. Every stream
// has a connection and a thread of its own, so a slow capture callback never starves playout.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "platform/audio_devices/backend.h"

namespace quorin::audio_devices {

class PulseBackend final : public Backend {
 public:
  // `server` empty: the user's own server as libpulse finds it. Refused with the server's reason
  // when none answers; the server is never started on our behalf.
  static std::expected<std::shared_ptr<PulseBackend>, std::string> connect(const std::string& server = "");
  ~PulseBackend() override;

  // A stream opened on a named device ends with `lost` when that device goes away; one opened on
  // the default (an empty id) follows the default as the server moves it.
  std::vector<DeviceInfo> devices(Direction direction) override;
  std::expected<std::unique_ptr<Stream>, std::string> open_playout(const std::string& id, StreamFormat format,
                                                                   PlayoutCallbacks callbacks) override;
  std::expected<std::unique_ptr<Stream>, std::string> open_recording(const std::string& id, StreamFormat format,
                                                                     RecordingCallbacks callbacks) override;
  // Events are delivered on a thread of the backend, so a listener may query the backend.
  void on_device_event(std::function<void(const DeviceEvent&)> listener) override;

  // What the default playout device plays (the monitor of the default sink), following the
  // default as it changes: the system-output loopback.
  std::expected<std::unique_ptr<Stream>, std::string> open_loopback(StreamFormat format, RecordingCallbacks callbacks);

  struct State;
  explicit PulseBackend(std::unique_ptr<State> state);

 private:
  std::unique_ptr<State> state_;
};

}  // namespace quorin::audio_devices
