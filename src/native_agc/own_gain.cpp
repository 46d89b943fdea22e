#include "src/native_agc/own_gain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace quorin::native_agc {
namespace {

constexpr double kNoiseStart = 1.0 / 268435456.0;  // 2^-28, -84.29 dB
constexpr std::uint16_t kNoiseBlock = 500;         // frames, 5 s
constexpr std::size_t kNewest = 160;
constexpr std::size_t kMaxLag = 100;

double db(double power) { return power > 0 ? 10.0 * std::log10(power) : -std::numeric_limits<double>::infinity(); }

// The parabolically interpolated minimum of d' over lags [from, to].
double interpolated_minimum(const std::array<double, kMaxLag + 1>& d, std::size_t from, std::size_t to) {
  std::size_t best = from;
  for (std::size_t k = from; k <= to; ++k) {
    if (d[k] < d[best]) best = k;
  }
  if (best <= from || best >= to) return d[best];
  const double a = d[best - 1], b = d[best], c = d[best + 1];
  const double curve = a - 2 * b + c;
  if (curve <= 0) return b;
  return b - (c - a) * (c - a) / (8.0 * curve);
}

struct Voicing {
  double best_correlation = 0.0;
  double m1 = 1.0, m2 = 1.0;
};

Voicing voicing(const std::array<double, 260>& h) {
  const std::size_t start = h.size() - kNewest;
  double e0 = 0;
  for (std::size_t i = start; i < h.size(); ++i) e0 += h[i] * h[i];
  std::array<double, kMaxLag + 1> normalised{};
  normalised[0] = 1.0;
  double cumulative = 0, best = 0;
  for (std::size_t tau = 1; tau <= kMaxLag; ++tau) {
    double et = 0, c = 0;
    for (std::size_t i = start; i < h.size(); ++i) {
      et += h[i - tau] * h[i - tau];
      c += h[i] * h[i - tau];
    }
    const double d = e0 + et - 2 * c;
    cumulative += d;
    normalised[tau] = cumulative > 0 ? d * static_cast<double>(tau) / cumulative : 1.0;
    if (tau >= 20 && e0 > 0 && et > 0) best = std::max(best, c / std::sqrt(e0 * et));
  }
  return {best, interpolated_minimum(normalised, 1, 20), interpolated_minimum(normalised, 21, kMaxLag)};
}

}  // namespace

void OwnGain::configure(std::uint32_t rate, bool found, double initial_db) {
  if (rate != 8000 && rate != 16000 && rate != 32000 && rate != 48000) {
    state = AnalysisState::NotConfigured;
    return;
  }
  const bool usable = found && std::isfinite(initial_db);
  *this = OwnGain{};
  gain_db = std::clamp(usable ? initial_db : 0.0, -20.0, 30.0);
  gain_linear = std::pow(10.0, gain_db / 20.0);
  frame_length = rate / 100;
  decimation = rate / 8000;
  highpass_coefficient = 1.0 / (2.0 * std::numbers::pi * 1000.0 / rate + 1.0);
  noise_power = kNoiseStart;
  block_min = std::numeric_limits<double>::infinity();
  noise_countdown = kNoiseBlock;
  first_block = true;
  restored = usable;
  speech_threshold_db = -60.0;
  state = AnalysisState::Slow;
}

void OwnGain::set_rate(std::uint32_t rate) {
  if (!configured()) return;
  frame_length = rate / 100;
  decimation = rate / 8000;
  highpass_coefficient = 1.0 / (2.0 * std::numbers::pi * 1000.0 / rate + 1.0);
  clear();
}

void OwnGain::clear() {
  if (!configured()) return;
  history.fill(0.0);
  frame.fill(0.0f);
  frame_fill = 0;
  decimation_sum = 0;
  decimation_fill = 0;
  highpass = highpass_previous = 0;
  run = run_gaps = 0;
  latched = false;
  fast_mode = false;
  jump_count = 0;
  jump_direction = 0;
  speech_threshold_db = -60.0;
}

void OwnGain::feed(std::span<const float> samples, bool render_active) {
  if (!configured()) return;
  for (float s : samples) {
    frame[frame_fill++] = s;
    if (frame_fill == frame_length) {
      analyse(render_active);
      frame_fill = 0;
    }
  }
}

void OwnGain::analyse(bool render_active) {
  ++frames;
  double sum_h = 0, sum_y = 0;
  const std::size_t fresh = frame_length / decimation;
  std::copy(history.begin() + static_cast<std::ptrdiff_t>(fresh), history.end(), history.begin());
  std::size_t written = history.size() - fresh;
  for (std::uint32_t i = 0; i < frame_length; ++i) {
    const double y = std::isfinite(frame[i]) ? frame[i] : 0.0;
    highpass = (highpass + y - highpass_previous) * highpass_coefficient;
    highpass_previous = y;
    sum_h += highpass * highpass;
    sum_y += y * y;
    decimation_sum += y;
    if (++decimation_fill == decimation) {
      if (written < history.size()) history[written++] = decimation_sum / decimation;
      decimation_sum = 0;
      decimation_fill = 0;
    }
  }
  const double level = db(sum_y / frame_length);

  bool voiced = false;
  if (level >= speech_threshold_db) {
    const auto v = voicing(history);
    voiced = sum_y > 0 && v.best_correlation >= 0.5 && sum_h / sum_y >= 0.03 && !(v.m1 < 0.2 && v.m1 <= v.m2 + 0.15);
  }

  bool confirmed = false;
  if (voiced) {
    if (run == 0) {
      run_peak_db = level;
      latched = false;
    } else {
      run_peak_db = std::max(run_peak_db, level);
    }
    run = run == UINT32_MAX ? run : run + 1;
    run_gaps = 0;
    if (!latched && run >= 12 && level >= run_peak_db - 10.0) latched = confirmed = true;
  } else if (run > 0 && ++run_gaps > 3) {
    run = 0;
    run_gaps = 0;
    latched = false;
  }

  const double power = std::max(std::pow(10.0, level / 10.0), kNoiseStart);
  block_min = std::min(block_min, power);
  if (noise_countdown > 0) {
    --noise_countdown;
    noise_power = first_block ? block_min : std::min(noise_power, block_min);
  }
  if (noise_countdown == 0) {
    noise_power = block_min < noise_power ? block_min : (noise_power + block_min) / 2.0;
    block_min = std::numeric_limits<double>::infinity();
    noise_countdown = kNoiseBlock;
    first_block = false;
  }
  const double noise_db = db(noise_power);

  const bool speech_update = voiced && latched && !render_active;
  if (speech_update) {
    const double fast_w = speech_frames < 40 ? 1.0 : 0.98;
    const double slow_w = speech_frames < 40 ? 1.0 : 0.9975;
    ++speech_frames;
    const double capped = has_level ? std::min(level, slow_level_db + 6.0) : level;
    fast_sum = fast_w * fast_sum + std::pow(10.0, level / 10.0);
    fast_weight = fast_w * fast_weight + 1.0;
    slow_sum = slow_w * slow_sum + std::pow(10.0, capped / 10.0);
    slow_weight = slow_w * slow_weight + 1.0;
    const double fast_db = db(fast_sum / fast_weight);
    slow_level_db = db(slow_sum / slow_weight);
    has_level = true;
    const std::int8_t direction = fast_db > slow_level_db + 3.0 ? 1 : fast_db < slow_level_db - 3.0 ? -1 : 0;
    if (direction != 0 && direction == jump_direction) {
      if (++jump_count > 199) {
        slow_sum = std::pow(10.0, fast_db / 10.0) * slow_weight;
        slow_level_db = fast_db;
        jump_count = 0;
      }
    } else {
      jump_count = direction != 0 ? 1 : 0;
    }
    jump_direction = direction;
  }

  speech_threshold_db = has_level ? std::min(-60.0, std::max({slow_level_db - 25.0, noise_db + 15.0, -75.0})) : -60.0;

  if (has_level) {
    const double target = std::min(std::clamp(-20.0 - slow_level_db, -20.0, 30.0), std::max(0.0, -50.0 - noise_db));
    const double error = target - gain_db;
    double step = 0.0;
    if (speech_update) {
      if (speech_frames < 20 || error <= 3.0) {
        step = 0.06;
        fast_mode = false;
      } else if (error > 6.0) {
        step = 1.0;
        fast_mode = true;
      } else {
        step = fast_mode ? 1.0 : 0.06;
      }
      if (confirmed) step = std::max(step, 0.72);
    }
    gain_db += std::min(std::max(error, -0.06), step);
  } else if (frames >= 30) {
    const double floor = std::max(0.0, -50.0 - noise_db);
    if (gain_db > floor) gain_db = std::max(floor, gain_db - 0.72);
  }
  state = fast_mode ? AnalysisState::Fast : AnalysisState::Slow;
  gain_linear = std::pow(10.0, gain_db / 20.0);
}

}  // namespace quorin::native_agc
