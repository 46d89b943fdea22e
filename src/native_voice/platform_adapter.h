#pragma once
// The session's machine as the program has it: the device module of a peer connection factory
// (its platform device over the installed sound backend), the media room through the program's
// room client, endpoint notifications from the sound backend, and the system-output loopback of
// the sound server for the echo reference.
#include <memory>

#include "platform/audio_devices/backend.h"
#include "src/native_voice/session_platform.h"

namespace quorin::native_voice {

std::shared_ptr<SessionPlatform> program_platform();

// Endpoint notifications from a sound backend's device events.
std::unique_ptr<EndpointSource> backend_endpoints(std::shared_ptr<audio_devices::Backend> backend);

}  // namespace quorin::native_voice
