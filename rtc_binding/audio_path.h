// The process-wide audio-path controls and the runtime's lifetime probe.
#pragma once

#include "rtc_binding/native/audio_path.h"

namespace rtc_binding {

using native::AudioPathCounters;
using native::AudioPathStats;
using native::CapturePostProcessor;
using native::ProbeHandle;
using native::ProbeToken;
using native::ProcessingWitness;
using native::TapFrame;

namespace audio_track = native::audio_track;
namespace runtime = native::runtime;

}  // namespace rtc_binding
