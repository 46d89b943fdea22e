// The self-fed audio source.
#pragma once

#include "rtc_binding/core.h"
#include "rtc_binding/native/audio_source.h"

namespace rtc_binding {

using native::debug;
using native::display;
using native::AudioSourceOptions;
using native::AudioSource;
using native::AudioCaptureFrame;

namespace audio_source = native::audio_source;

}  // namespace rtc_binding
