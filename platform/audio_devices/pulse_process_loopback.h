// The process loopback over the sound server: one monitor stream per playing stream
// (`pa_stream_set_monitor_stream`) of the streams chosen by their `application.process.id`,
// followed as streams come and go, mixed to 10 ms packets of 48 kHz float stereo. Streams that
// name no process, or whose process cannot be placed in the tree, are never taken.
#pragma once

#include <memory>
#include <string>

#include "platform/audio_devices/process_loopback.h"

namespace quorin::audio_devices::loopback {

// `server` empty: the user's own server.
std::shared_ptr<ProcessLoopback> pulse_process_loopback(std::string server);

}  // namespace quorin::audio_devices::loopback
