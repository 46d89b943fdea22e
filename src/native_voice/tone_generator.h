#pragma once
// The test tone in 10 ms frames of 48 kHz mono: continuous, or in pulses of 50 ms.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quorin::native_voice {

inline constexpr std::uint32_t tone_rate = 48000;
inline constexpr std::size_t tone_frame = 480;  // 10 ms, one channel

class ToneGenerator {
 public:
  // `pulse_period`: ticks of 10 ms from one pulse onset to the next; none for a continuous tone.
  ToneGenerator(float hz, std::optional<std::uint64_t> pulse_period);
  // The next 10 ms; true when it starts a pulse.
  bool next(std::array<std::int16_t, tone_frame>& frame);

 private:
  float step_;
  float phase_ = 0;
  std::uint64_t ticks_ = 0;
  std::optional<std::uint64_t> pulse_period_;
};

}  // namespace quorin::native_voice
