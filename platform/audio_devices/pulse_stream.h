// Playout and capture streams of the sound server in 10 ms frames, each on a connection of its
// own. A stream bound to its device ends with `lost` when the device goes; an unbound one is
// moved by the server (to the new default when the default changes).
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "platform/audio_devices/backend.h"

namespace quorin::audio_devices::pulse {

struct Target {
  std::string server;
  // The server's device name; empty: its default device.
  std::string device;
  bool bound = false;
};

std::expected<std::unique_ptr<Stream>, std::string> open_playout(const Target& target, StreamFormat format,
                                                                 PlayoutCallbacks callbacks);
std::expected<std::unique_ptr<Stream>, std::string> open_recording(const Target& target, StreamFormat format,
                                                                   RecordingCallbacks callbacks);

}  // namespace quorin::audio_devices::pulse
