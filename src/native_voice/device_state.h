#pragma once
// What a session keeps of its audio devices: the devices in use and the ones asked for, whether
// each follows the system default, and the watch over the system's endpoints.
#include <memory>
#include <optional>
#include <string>

#include "src/native_voice/device_choice.h"
#include "src/native_voice/endpoint_watch.h"
#include "src/native_voice/notifier.h"
#include "src/native_voice/session_clock.h"

namespace quorin::native_voice {

struct DeviceState {
  DeviceChoice recording, playout;
  std::optional<std::string> requested_recording, requested_playout;
  bool follows_default_recording = false, follows_default_playout = false;
  std::shared_ptr<Notifier> wake = std::make_shared<Notifier>();
  std::shared_ptr<DeviceChangeRecord> changes;
  std::optional<EndpointWatch> endpoint_watch;
  std::optional<Instant> endpoint_deadline;
};

}  // namespace quorin::native_voice
