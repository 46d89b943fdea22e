/*
 * Applies the playout gain to the mixed audio and tracks whether the result is audible.
 * GainMixer::Mix lets the wrapped mixer fill the frame, ramps and limits its samples, then passes
 * it to RenderActivity, which therefore judges the sound after gain.
 */
#include "rtc_glue/src/gain_mixer.h"

#include <algorithm>
#include <cmath>

#include "rtc_glue/src/audio_path.h"

namespace quorin::rtc_glue {

void RenderActivity::update(const ::webrtc::AudioFrame& frame) {
  const size_t samples = frame.samples_per_channel();
  if (samples == 0) return;
  const int rate = frame.sample_rate_hz();
  const size_t channels = frame.num_channels();
  // A format that cannot be measured counts as active.
  if (rate < 1 || rate > 384000 || channels == 0) {
    active_.store(true, std::memory_order_relaxed);
    return;
  }
  if (rate != rate_hz_) {
    rate_hz_ = rate;
    frames_in_window_ = 0;
    energy_sum_ = 0;
    silent_windows_ = 0;
    // Ten milliseconds, rounded: 480 samples per channel at 48000 Hz, 441 at 44100. The minimum of
    // 1 keeps the division below valid at very low rates.
    window_frames_ = std::max<uint64_t>(1, static_cast<uint64_t>(rate + 50) / 100);
  }
  const int16_t* data = frame.data();  // zeros when muted
  for (size_t i = 0; i < samples; ++i) {
    double energy = 0;
    for (size_t c = 0; c < channels; ++c) {
      const double x = data[i * channels + c] / 32768.0;
      energy += x * x;
    }
    energy_sum_ += energy / static_cast<double>(channels);
    if (++frames_in_window_ < window_frames_) continue;
    // Mean square against full scale: 0.00001 is -50 dB, an RMS of about 104 in 16-bit units.
    if (energy_sum_ / static_cast<double>(window_frames_) >= 0.00001) {
      silent_windows_ = 0;
      active_.store(true, std::memory_order_relaxed);
    } else if (silent_windows_ >= 31) {
      active_.store(false, std::memory_order_relaxed);
    } else if (++silent_windows_ > 30) {
      // Reached on the 31st silent window in a row, about 310 ms; one louder window resets the
      // count.
      active_.store(false, std::memory_order_relaxed);
    }
    frames_in_window_ = 0;
    energy_sum_ = 0;
  }
}

GainMixer::GainMixer(rtc::scoped_refptr<::webrtc::AudioMixer> mixer, std::shared_ptr<RenderActivity> render_activity,
                     const AudioPath& path)
    : mixer_(std::move(mixer)), render_activity_(std::move(render_activity)), path_(path) {}

void GainMixer::Mix(size_t channels, ::webrtc::AudioFrame* frame) {
  mixer_->Mix(channels, frame);
  const float g1 = path_.playout_gain();
  // Updated even for muted frames, so a later ramp starts from the latest gain.
  const float g0 = std::exchange(last_gain_, g1);
  if (!((g0 == 1.0f && g1 == 1.0f) || frame->muted())) {
    const size_t samples = frame->samples_per_channel();
    const size_t frame_channels = frame->num_channels();
    if (samples == 0 || frame_channels == 0) return;
    int16_t* data = frame->mutable_data();
    for (size_t i = 0; i < samples; ++i) {
      // Ramps across the frame to avoid a click: from 1.0 to 0.5 over 480 samples, the first gets
      // about 0.999 and the last exactly 0.5.
      const double g = g0 + (g1 - g0) * static_cast<double>(i + 1) / static_cast<double>(samples);
      for (size_t c = 0; c < frame_channels; ++c) {
        int16_t& sample = data[i * frame_channels + c];
        const double x = sample / 32768.0;
        double y = std::abs(x) * g;
        // Soft limit: everything above half scale bends towards 0.95.
        if (y > 0.5) y = 0.5 + 0.45 * std::tanh((y - 0.5) / 0.45);
        const double out = std::round(std::copysign(y, x) * 32767.0);
        sample = static_cast<int16_t>(std::clamp(out, -32768.0, 32767.0));
      }
    }
  }
  render_activity_->update(*frame);
}

}  // namespace quorin::rtc_glue
