// The self-fed audio source.
#pragma once

#include "rtc_binding/core.h"
#include "rtc_binding/native/audio_source.h"

namespace quorin::rtc_binding {

using native::AudioCaptureFrame;
using native::AudioSource;
using native::AudioSourceOptions;
using native::debug;
using native::display;

namespace audio_source = native::audio_source;

}  // namespace quorin::rtc_binding
