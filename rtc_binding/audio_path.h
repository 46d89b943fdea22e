// The process-wide audio-path controls and the runtime's lifetime probe; the records are the
// interface's own (records/audio_path.h).
#pragma once

#include "rtc_binding/native/audio_path.h"
#include "rtc_binding/records/audio_path.h"

namespace quorin::rtc_binding {

using native::CapturePostProcessor;

namespace audio_track = native::audio_track;
namespace runtime = native::runtime;

}  // namespace quorin::rtc_binding
