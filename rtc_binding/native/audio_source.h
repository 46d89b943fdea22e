// The self-fed audio source: 16-bit PCM pushed by native code, delivered at once or queued.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>

#include "rtc_binding/native/core.h"

namespace quorin::rtc_binding::native {

struct AudioSourceOptions {
  bool echo_cancellation = false;
  bool noise_suppression = false;
  bool auto_gain_control = false;
};

struct AudioSource {
  std::shared_ptr<rtc_glue::AudioTrackSource> handle;
  uint32_t sample_rate = 0;
  uint32_t num_channels = 0;
  // Interleaved samples the glue's queue holds; 0 is direct mode.
  uint32_t queue_size_samples = 0;
};

struct AudioCaptureFrame {
  std::span<const int16_t> data;
  uint32_t sample_rate = 0;
  uint32_t num_channels = 0;
  uint32_t samples_per_channel = 0;
};

namespace audio_source {
// A queue length that is not a multiple of 10 is fatal; a channel count of 0 (or above 8) and a
// rate the send path cannot cut into 10 ms frames are refused with an error.
std::expected<AudioSource, RtcError> new_audio_track_source(AudioSourceOptions options, uint32_t sample_rate,
                                                            uint32_t num_channels, uint32_t queue_size_ms);
// Waits, in queued mode, until each chunk is in the queue and the queue is short enough.
std::expected<void, RtcError> capture_frame(const AudioSource& source, const AudioCaptureFrame& frame);
}  // namespace audio_source

}  // namespace quorin::rtc_binding::native
