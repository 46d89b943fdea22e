#include "src/native_dsp/voice_dsp.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace quorin::native_dsp {
namespace {

constexpr double kLimiterKnee = 0.7286181745132277;
constexpr double kLimiterClip = 0.7943282357242815;
constexpr double kLimiterRelease = 0.9971259;

std::uint32_t samples_of(double seconds, double fs) { return static_cast<std::uint32_t>(std::lround(seconds * fs)); }

// Brings a frame to 480 samples at 48 kHz, or back, through a pair (none at 48 kHz).
void to_engine(ResamplerPair* pair, std::span<const float> frame, std::span<float> engine) {
  if (pair) {
    pair->up.process(frame, engine);
  } else {
    std::copy(frame.begin(), frame.end(), engine.begin());
  }
}
void from_engine(ResamplerPair* pair, std::span<const float> engine, std::span<float> frame) {
  if (pair) {
    pair->down.process(engine, frame);
  } else {
    std::copy(engine.begin(), engine.begin() + static_cast<std::ptrdiff_t>(frame.size()), frame.begin());
  }
}

bool run_deepfilter(DeepFilterEngine& engine, std::span<float> samples, std::uint32_t rate) {
  engine.dirty = 1;
  ResamplerPair* pair = engine.resamplers.for_rate(rate);
  to_engine(pair, samples, engine.input);
  auto shape = engine.runtime->process(engine.input, engine.output);
  if (!shape || shape->channels != 1 || shape->samples != quorin::denoise::kDeepFilterHop) return false;
  if (!std::all_of(engine.output.begin(), engine.output.end(), [](float x) { return std::isfinite(x); })) return false;
  from_engine(pair, engine.output, samples);
  return true;
}

void run_rnnoise(VoiceDsp& dsp, std::span<float> samples, std::uint32_t rate) {
  if (!dsp.rnnoise) return;
  ResamplerPair* pair = dsp.rnnoise_resamplers.for_rate(rate);
  to_engine(pair, samples, dsp.work_in);
  for (std::size_t i = 0; i < kMaxFrame; ++i) {
    dsp.work_in[i] = dsp.work_in[i] * 32768.0f + (i % 2 == 0 ? 0.000001f : -0.000001f);
  }
  if (auto vad = dsp.rnnoise->process(dsp.work_in, dsp.work_out); !vad) throw std::runtime_error(vad.error());
  for (auto& x : dsp.work_out) x *= 1.0f / 32768.0f;
  from_engine(pair, dsp.work_out, samples);
}

}  // namespace

double rms(std::span<const float> s) {
  double sum = 0;
  for (float x : s) sum += double(x) * x;
  return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

void Limiter::configure(std::uint32_t rate) {
  block = std::clamp<std::uint32_t>(rate / 2000, 1, 24);
  ring_length = 4 * block - 1;
  configured = true;
  clear();
}

void Limiter::clear() {
  for (auto& b : blocks) b.fill(0.0f);
  ring.fill(0.0f);
  fill = write_index = read_index = 0;
  delay_count = 2 * block - 1;
  block_peak = envelope = previous_peak = 0.0;
  previous_gain = 1.0;
  primed = false;
}

float Limiter::process(float x) {
  blocks[0][fill++] = x;
  block_peak = std::max(block_peak, std::min<double>(std::abs(x), 16.0));
  if (fill == block) {
    const double p = std::max(previous_peak, block_peak);
    envelope = p > envelope ? p : kLimiterRelease * envelope + (1.0 - kLimiterRelease) * p;
    if (envelope < 1e-30) envelope = 0.0;
    double gain = 1.0;
    if (envelope > kLimiterKnee) {
      const double over = 20.0 * std::log10(envelope / kLimiterCeiling);
      const double out = over < 0.25 ? 0.4 * over - 0.4 * over * over - 0.225 : std::min((over - 1.0) / 5.0, 0.0);
      gain = std::pow(10.0, (out - over) / 20.0);
    }
    if (primed) {
      for (std::uint32_t i = 0; i < block; ++i) {
        const double g = previous_gain + (gain - previous_gain) * (i + 1) / block;
        double v = blocks[1][i] * g;
        if (std::abs(v) > kLimiterClip) ++clips;
        v = std::clamp(v, -kLimiterCeiling, kLimiterCeiling);
        ring[write_index] = static_cast<float>(v);
        write_index = (write_index + 1) % ring_length;
      }
    }
    std::swap(blocks[0], blocks[1]);
    previous_peak = block_peak;
    previous_gain = gain;
    block_peak = 0.0;
    fill = 0;
    primed = true;
  }
  if (delay_count > 0) {
    --delay_count;
    return 0.0f;
  }
  const float out = ring[read_index];
  read_index = (read_index + 1) % ring_length;
  return out;
}

void Gate::configure(std::uint32_t rate) {
  fs = rate;
  attack = std::exp(-1.0 / (0.001 * fs));
  release = std::exp(-1.0 / (0.012 * fs));
  slow_coefficient = std::exp(-1.0 / (0.020 * fs));
  delay_length = std::clamp<std::uint32_t>(samples_of(0.006, fs), 1, 288);
  gain_step = 1.0 / std::max<std::uint32_t>(samples_of(0.004, fs), 1);
  ratio = std::max(ratio, 1.0);
  slope = 1.0 - ratio;
  clear();
}

void Gate::clear() {
  envelope = slow = 0.0;
  hold = below = loud_run = short_count = closed_count = 0;
  open = false;
  gain = 0.1;
  delay.fill(0.0f);
  delay_index = 0;
}

float Gate::process(float x, double threshold) {
  const double e = std::abs(x);
  envelope = e > envelope ? attack * envelope + (1.0 - attack) * e : release * envelope + (1.0 - release) * e;
  if (envelope < 1e-30) envelope = 0.0;
  slow = (slow - envelope) * slow_coefficient + envelope;
  const bool quiet = envelope * 0.1 <= 0.0001;

  if (!quiet && envelope > 1.2 * slow) {
    hold = std::max<std::uint32_t>(samples_of(0.160, fs), 1);
  } else if (hold > 0) {
    --hold;
  }
  const auto three_ms = samples_of(0.003, fs), twenty_ms = samples_of(0.020, fs);
  const auto long_run = samples_of(0.180, fs), mute_after = samples_of(1.2, fs);
  below = e >= threshold ? 0 : std::min(below + 1, three_ms);

  auto close = [&] {
    open = false;
    loud_run = 0;
  };
  if (envelope >= threshold) {
    open = true;
    if (below < three_ms) {
      loud_run = std::min(loud_run + 1, long_run);
      short_count = 0;
    } else if (loud_run <= twenty_ms) {
      short_count = std::min(short_count + 1, mute_after);
      if (short_count >= std::max(twenty_ms, loud_run)) close();
    }
  } else {
    short_count = std::min(short_count + 1, mute_after);
    if (short_count >= std::min(long_run, std::max(twenty_ms, loud_run))) close();
  }

  double target = 0.1;
  if (open) {
    closed_count = 0;
    target = ratio <= 1.0 || envelope >= kExpanderThreshold
                 ? 1.0
                 : std::max(std::pow(kExpanderThreshold / std::max(envelope, 0.000001), slope), 0.1);
  } else {
    closed_count = std::min(closed_count + 1, mute_after);
    if (closed_count >= mute_after && hold == 0) {
      target = 0.0;
    } else if (hold == 0 && !quiet) {
      target = 0.0001 / envelope;
    }
  }
  gain = gain < target ? std::min(gain + gain_step, target) : std::max(gain - gain_step, target);

  const float delayed = delay[delay_index];
  delay[delay_index] = x;
  delay_index = (delay_index + 1) % delay_length;
  return static_cast<float>(delayed * gain);
}

VoiceDsp::VoiceDsp(std::unique_ptr<quorin::denoise::RnnoiseState> state) : rnnoise(std::move(state)) {
  gate.threshold_db = -45.0;
  configure(48000);
  rate = 48000;
}

void VoiceDsp::configure(std::uint32_t new_rate) {
  const double fs = new_rate;
  const double w = 2.0 * std::numbers::pi * 100.0 / fs;
  const double alpha = std::sin(w) / std::numbers::sqrt2;
  const double norm = 1.0 + alpha;
  b0 = b2 = (1.0 + std::cos(w)) / 2.0 / norm;
  b1 = -(1.0 + std::cos(w)) / norm;
  a1 = -2.0 * std::cos(w) / norm;
  a2 = (1.0 - alpha) / norm;
  x1 = x2 = y1 = y2 = 0.0;
  gate.configure(new_rate);
  fade_coefficient = 1.0 - std::exp(-1.0 / (0.008 * fs));
  own_gain.set_rate(new_rate);
  limiter.configure(new_rate);
  if (rnnoise) rnnoise->reset();
  rnnoise_resamplers.clear();
  if (deepfilter) deepfilter->reset();
}

void VoiceDsp::configure_gain(std::uint32_t gain_rate, bool found, double gain_db) {
  own_gain.configure(gain_rate, found, gain_db);
}

void VoiceDsp::reset() {
  if (rnnoise) rnnoise->reset();
  rnnoise_resamplers.clear();
  if (deepfilter) deepfilter->reset();
  gate.clear();
  own_gain.clear();
  if (limiter.configured) limiter.clear();
}

float boost_sample(float x, double boost, bool native_mode) {
  const double k = native_mode ? 0.2943282347242815 : 0.45;
  double y = std::abs(x) * boost;
  if (y > 0.5) y = 0.5 + k * std::tanh((y - 0.5) / k);
  return static_cast<float>(std::copysign(y, x));
}

FrameResult process_voice_frame(VoiceDsp& dsp, std::span<float> samples, std::uint32_t rate,
                                const FrameParams& params) {
  if (samples.size() > kMaxFrame || samples.size() * 100 != rate ||
      (rate != 8000 && rate != 16000 && rate != 32000 && rate != 48000)) {
    throw std::logic_error("voice frame of the wrong size");
  }
  FrameResult result;
  if (rate != dsp.rate) {
    dsp.configure(rate);
    dsp.rate = rate;
  }
  result.input_rms = rms(samples);

  const bool active = params.denoise || params.gate_on || params.boost > 1.01;
  const bool deepfilter_enabled = params.denoise && params.deepfilter_wanted && dsp.deepfilter && !dsp.deepfilter_latch;
  if (active) {
    if (active != dsp.last_active || bool(params.denoise) != dsp.last_denoise ||
        deepfilter_enabled != dsp.last_deepfilter) {
      dsp.gate.ratio = params.denoise ? 1.0 : 1.5;
      dsp.gate.slope = 1.0 - dsp.gate.ratio;
      dsp.gate.clear();
      if (dsp.rnnoise) dsp.rnnoise->reset();
      dsp.rnnoise_resamplers.clear();
      if (dsp.deepfilter) dsp.deepfilter->reset();
      dsp.fade_gain = params.valid ? 1.0 : 0.0;
    }
    for (auto& x : samples) {
      const double y = dsp.b0 * x + dsp.b1 * dsp.x1 + dsp.b2 * dsp.x2 - dsp.a1 * dsp.y1 - dsp.a2 * dsp.y2;
      dsp.x2 = dsp.x1;
      dsp.x1 = x;
      dsp.y2 = dsp.y1;
      dsp.y1 = std::abs(y) < 1e-30 ? 0.0 : y;
      x = static_cast<float>(dsp.y1);
    }
  }
  dsp.last_active = active;
  dsp.last_denoise = params.denoise;
  dsp.last_deepfilter = deepfilter_enabled;

  const std::size_t n = samples.size();
  double gain = 1.0;
  if (params.own_agc) {
    gain = dsp.own_gain.configured() ? dsp.own_gain.gain_linear : 1.0;
    const double previous = dsp.applied_gain;
    for (std::size_t i = 0; i < n; ++i) {
      samples[i] = static_cast<float>(samples[i] * (previous + (gain - previous) * double(i + 1) / double(n)));
    }
  }
  dsp.applied_gain = gain;

  if (active && params.denoise) {
    bool used = false;
    if (deepfilter_enabled) {
      used = run_deepfilter(*dsp.deepfilter, samples, rate);
      if (!used) dsp.deepfilter_latch = true;
    }
    if (!used) run_rnnoise(dsp, samples, rate);
    result.deepfilter_used = used;
    result.deepfilter_failed = deepfilter_enabled && !used;
  }

  if (params.own_agc && dsp.own_gain.configured()) {
    std::array<float, kMaxFrame> measured{};
    for (std::size_t i = 0; i < n; ++i) measured[i] = static_cast<float>(samples[i] / gain);
    dsp.own_gain.feed(std::span<const float>(measured.data(), n), params.render_active);
  }

  if (!active && !params.own_agc) {
    result.energy = double(n) * result.input_rms * result.input_rms;
  } else {
    for (float x : samples) result.energy += double(x) * x;
  }

  if (active) {
    const double threshold = std::pow(10.0, params.gate_threshold_db / 20.0);
    dsp.gate.threshold_db = params.gate_threshold_db;
    for (auto& x : samples) x = dsp.gate.process(x, threshold);
  }

  const double fade_target = params.valid ? 1.0 : 0.0;
  if (!(dsp.fade_gain == 1.0 && fade_target == 1.0)) {
    for (auto& x : samples) {
      dsp.fade_gain += (fade_target - dsp.fade_gain) * dsp.fade_coefficient;
      if (fade_target == 0.0 && dsp.fade_gain < 0.00001) dsp.fade_gain = 0.0;
      x = static_cast<float>(x * dsp.fade_gain);
    }
  }

  if (active && params.boost > 1.0001) {
    for (auto& x : samples) x = boost_sample(x, params.boost, params.native_mode);
  }

  const bool limit = params.native_mode && (active || params.agc_requested || params.own_agc);
  if (limit != dsp.limiter.enabled) {
    if (dsp.limiter.configured) dsp.limiter.clear();
    dsp.limiter.enabled = limit;
  }
  if (limit && dsp.limiter.configured) {
    for (auto& x : samples) x = dsp.limiter.process(x);
  }

  result.output_rms = rms(samples);
  result.silent = std::all_of(samples.begin(), samples.end(), [](float x) { return std::abs(x) <= 0.00001f; });
  result.active = active;
  return result;
}

}  // namespace quorin::native_dsp
