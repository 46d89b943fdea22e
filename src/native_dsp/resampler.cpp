#include "src/native_dsp/resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorin::native_dsp {
namespace {

constexpr double kKaiserBeta = 7.85726;

double bessel_i0(double x) {
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 200; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
    if (term < 1e-17 * sum) break;
  }
  return sum;
}

}  // namespace

Resampler::Resampler(std::uint32_t input_rate, std::uint32_t output_rate, std::uint32_t base_rate, std::uint32_t chunk)
    : up_(base_rate / input_rate), down_(base_rate / output_rate), chunk_(chunk) {
  const double f = std::min(input_rate, output_rate);
  const double pass = 0.45 * f, stop = 0.5 * f;
  const double cutoff = (pass + stop) / 2.0 / base_rate;
  const auto length =
      static_cast<std::size_t>(std::ceil(72.05 / ((stop - pass) * 2.0 * std::numbers::pi / base_rate * 2.285))) + 1;
  const double centre = (static_cast<double>(length) - 1.0) / 2.0;
  const double i0_beta = bessel_i0(kKaiserBeta);
  std::vector<double> taps(length);
  double sum = 0;
  for (std::size_t n = 0; n < length; ++n) {
    const double t = static_cast<double>(n) - centre;
    const double x = 2.0 * cutoff * t;
    const double sinc = t == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    const double r = t / centre;
    const double window = bessel_i0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / i0_beta;
    taps[n] = 2.0 * cutoff * sinc * window;
    sum += taps[n];
  }
  for (auto& tap : taps) tap *= static_cast<double>(up_) / sum;
  taps_ = static_cast<std::uint32_t>((length + up_ - 1) / up_);
  coefficients_.assign(std::size_t{up_} * taps_, 0.0f);
  for (std::uint32_t p = 0; p < up_; ++p) {
    for (std::uint32_t q = 0; q < taps_; ++q) {
      const std::size_t index = p + std::size_t{q} * up_;
      if (index < length) coefficients_[std::size_t{p} * taps_ + (taps_ - 1 - q)] = static_cast<float>(taps[index]);
    }
  }
  history_.assign(taps_ - 1 + chunk_, 0.0f);
}

void Resampler::process(std::span<const float> input, std::span<float> output) {
  const std::size_t keep = taps_ - 1;
  std::copy(input.begin(), input.begin() + std::min<std::size_t>(input.size(), chunk_), history_.begin() + keep);
  const std::size_t produced = std::min<std::size_t>(output.size(), output_chunk());
  for (std::size_t i = 0; i < produced; ++i) {
    const std::size_t position = down_ * i;
    const float* phase = &coefficients_[(position % up_) * taps_];
    const float* samples = &history_[position / up_];
    float acc = 0.0f;
    for (std::uint32_t t = 0; t < taps_; ++t) acc += phase[t] * samples[t];
    output[i] = acc;
  }
  std::copy(history_.end() - static_cast<std::ptrdiff_t>(keep), history_.end(), history_.begin());
}

void Resampler::clear() { std::fill(history_.begin(), history_.end(), 0.0f); }

ResamplerPairs::ResamplerPairs()
    : at8k{{8000, 48000, 48000, 80}, {48000, 8000, 48000, 480}},
      at16k{{16000, 48000, 48000, 160}, {48000, 16000, 48000, 480}},
      at32k{{32000, 48000, 96000, 320}, {48000, 32000, 96000, 480}} {}

ResamplerPair* ResamplerPairs::for_rate(std::uint32_t rate) {
  switch (rate) {
    case 8000:
      return &at8k;
    case 16000:
      return &at16k;
    case 32000:
      return &at32k;
    default:
      return nullptr;
  }
}

void ResamplerPairs::clear() {
  at8k.clear();
  at16k.clear();
  at32k.clear();
}

}  // namespace quorin::native_dsp
