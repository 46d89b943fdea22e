// The per-frame voice processing of the capture post-processor: 100 Hz high-pass, the own gain,
// the noise suppressor, a gate with a downward expander and look-ahead, an output fade, a boost
// with a soft clipper and a look-ahead peak limiter. Mono f32 at full scale 1.0, in place, on the
// audio thread; every buffer has a fixed size.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/denoise/rnnoise.h"
#include "src/native_agc/own_gain.h"
#include "src/native_dsp/deepfilter.h"
#include "src/native_dsp/resampler.h"

namespace quorin::native_dsp {

inline constexpr std::size_t kMaxFrame = 480;
inline constexpr double kExpanderThreshold = 0.0199526231496888;  // -34 dBFS
inline constexpr double kLimiterCeiling = 0.7943282347242815;     // -2 dBFS

// From the applied request and the post-processor's modes.
struct FrameParams {
  double boost = 1.0;
  double gate_threshold_db = -45.0;
  std::uint8_t denoise = 0, deepfilter_wanted = 0, gate_on = 0, valid = 1;
  std::uint8_t native_mode = 0, own_agc = 0, render_active = 0, agc_requested = 0;
};

struct FrameResult {
  double input_rms = 0.0;
  double output_rms = 0.0;
  double energy = 0.0;  // sum of squares after gain and suppression
  std::uint8_t silent = 0, active = 0, deepfilter_used = 0, deepfilter_failed = 0;
};

struct Limiter {
  std::array<float, 24> blocks[2]{};  // current, previous
  std::uint32_t fill = 0, block = 24;
  std::array<float, 95> ring{};
  std::uint32_t ring_length = 95, write_index = 0, read_index = 0, delay_count = 47;
  double block_peak = 0.0, envelope = 0.0, previous_peak = 0.0, previous_gain = 1.0;
  std::uint64_t clips = 0;
  bool primed = false, configured = false, enabled = false;

  void configure(std::uint32_t rate);
  void clear();
  float process(float x);
};

struct Gate {
  double envelope = 0.0, slow = 0.0;
  std::uint32_t hold = 0, below = 0, loud_run = 0, short_count = 0, closed_count = 0;
  bool open = false;
  double gain = 0.1, gain_step = 0.0;
  std::array<float, 288> delay{};
  std::uint32_t delay_length = 1, delay_index = 0;
  double ratio = 1.5, slope = -0.5;
  double threshold_db = -45.0;
  double attack = 0.0, release = 0.0, slow_coefficient = 0.0;
  double fs = 48000.0;

  void configure(std::uint32_t rate);
  void clear();
  float process(float x, double threshold);
};

struct VoiceDsp {
  quorin::native_agc::OwnGain own_gain;
  Limiter limiter;
  double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  std::unique_ptr<DeepFilterEngine> deepfilter;
  std::unique_ptr<quorin::denoise::RnnoiseState> rnnoise;
  ResamplerPairs rnnoise_resamplers;
  std::array<float, kMaxFrame> work_in{}, work_out{};
  double applied_gain = 1.0;
  double fade_gain = 1.0, fade_coefficient = 0.0;
  Gate gate;
  std::uint32_t rate = 0;
  bool last_active = false, last_denoise = false, last_deepfilter = false;
  bool deepfilter_latch = false;

  // Ready for 48 kHz with the given RNNoise state (none: frames are not denoised).
  explicit VoiceDsp(std::unique_ptr<quorin::denoise::RnnoiseState> state = nullptr);

  void configure(std::uint32_t new_rate);
  void configure_gain(std::uint32_t gain_rate, bool found, double gain_db);
  void reset();
};

// The boost with its soft clipper: above 0.5 the output bends toward 0.5 + k (k smaller in the
// native mode, where the limiter follows).
float boost_sample(float x, double boost, bool native_mode);

// The root mean square of a frame's samples (0 for none).
double rms(std::span<const float> s);

// One 10 ms frame (rate / 100 samples, at most 480).
FrameResult process_voice_frame(VoiceDsp& state, std::span<float> samples, std::uint32_t rate,
                                const FrameParams& params);

}  // namespace quorin::native_dsp
