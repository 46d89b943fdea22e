// A polyphase windowed-sinc converter between a microphone rate and the engines' 48 kHz, one
// direction, fixed rates and chunk size; nothing is allocated per call.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quorin::native_dsp {

class Resampler {
 public:
  // base is the common rate both sides divide: 48000 for 8 and 16 kHz, 96000 for 32 kHz.
  Resampler(std::uint32_t input_rate, std::uint32_t output_rate, std::uint32_t base_rate, std::uint32_t chunk);

  // input holds exactly one chunk; output receives chunk * output rate / input rate samples.
  void process(std::span<const float> input, std::span<float> output);
  void clear();

  std::uint32_t input_chunk() const { return chunk_; }
  std::uint32_t output_chunk() const { return chunk_ * up_ / down_; }
  std::uint32_t taps_per_phase() const { return taps_; }

 private:
  std::vector<float> coefficients_;  // up_ phases of taps_ each, reversed
  std::vector<float> history_;       // taps_ - 1 retained samples, then one chunk
  std::uint32_t up_, down_, taps_, chunk_;
};

// The up and down converters of one microphone rate.
struct ResamplerPair {
  Resampler up;
  Resampler down;
  void clear() {
    up.clear();
    down.clear();
  }
};

// The pairs for 8000, 16000 and 32000 Hz, in that order.
struct ResamplerPairs {
  ResamplerPair at8k, at16k, at32k;
  ResamplerPairs();
  // The pair for a rate, or none at 48000 Hz (frames of 480 are used as they are).
  ResamplerPair* for_rate(std::uint32_t rate);
  void clear();
};

}  // namespace quorin::native_dsp
