// The system-output loopback over the sound server: the monitor of the default sink, as 10 ms
// buffers of 48 kHz float stereo pairs.
#pragma once

#include <memory>

#include "platform/audio_devices/loopback.h"
#include "platform/audio_devices/pulse.h"

namespace quorin::audio_devices::loopback {

SourceFactory pulse_loopback(std::shared_ptr<audio_devices::PulseBackend> backend);

}  // namespace quorin::audio_devices::loopback
