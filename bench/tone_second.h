#pragma once
// One second of the program's 440 Hz test tone, for the feeders that loop it: 440 Hz fits a second
// at 48 kHz exactly, so the loop is seamless.
#include <array>
#include <cstdint>
#include <vector>

#include "src/native_voice/tone_generator.h"

namespace bench_tone {

inline std::vector<int16_t> second_of_tone() {
  quorin::native_voice::ToneGenerator tone(440, std::nullopt);
  std::array<int16_t, quorin::native_voice::tone_frame> ten_ms;
  std::vector<int16_t> second;
  while (second.size() < quorin::native_voice::tone_rate) {
    tone.next(ten_ms);
    second.insert(second.end(), ten_ms.begin(), ten_ms.end());
  }
  return second;
}

}  // namespace bench_tone
