#pragma once
// The pitch of a recorded tone, as both device tests measure it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorin::audio_devices::tones {

// Rising zero crossings per second.
inline double frequency_of(const std::vector<int16_t>& samples, double rate) {
  int crossings = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) ++crossings;
  }
  return crossings * rate / static_cast<double>(samples.size());
}

}  // namespace quorin::audio_devices::tones
