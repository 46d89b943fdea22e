#include "src/native_voice/tone_generator.h"

#include <algorithm>
#include <cmath>

namespace quorin::native_voice {

namespace {

constexpr float two_pi = 6.2831855F;
constexpr float peak = 8000.0F;

}  // namespace

ToneGenerator::ToneGenerator(float hz, std::optional<std::uint64_t> pulse_period)
    : step_(hz * two_pi / static_cast<float>(tone_rate)), pulse_period_(pulse_period) {}

bool ToneGenerator::next(std::array<std::int16_t, tone_frame>& frame) {
  const auto n = ticks_++;
  float amplitude = peak;
  bool onset = false;
  if (pulse_period_) {
    const auto k = n % *pulse_period_;
    amplitude = k < 5 ? peak : 0.0F;
    onset = k == 0;
    if (onset) phase_ = 0;
  }
  for (auto& sample : frame) {
    const float v = std::clamp(std::sin(phase_) * amplitude, -32768.0F, 32767.0F);
    sample = static_cast<std::int16_t>(v);
    phase_ += step_;
    if (phase_ > two_pi) phase_ -= two_pi;
  }
  return onset;
}

}  // namespace quorin::native_voice
