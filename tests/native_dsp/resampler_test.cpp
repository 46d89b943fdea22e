#include "src/native_dsp/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using quorin::native_dsp::ResamplerPairs;

// Each microphone rate goes up to 480 samples at 48 kHz and back to its own chunk; a 1 kHz tone
// survives the round trip at its level and pitch, behind the two filters' delay.
TEST(Resampler, ChunkSizesAndARoundTripOfATone) {
  struct Case {
    std::uint32_t rate, chunk;
  };
  for (const auto& c : {Case{8000, 80}, Case{16000, 160}, Case{32000, 320}}) {
    ResamplerPairs pairs;
    auto* pair = pairs.for_rate(c.rate);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->up.input_chunk(), c.chunk);
    EXPECT_EQ(pair->up.output_chunk(), 480u);
    EXPECT_EQ(pair->down.input_chunk(), 480u);
    EXPECT_EQ(pair->down.output_chunk(), c.chunk);

    std::vector<float> in(c.chunk), mid(480), out(c.chunk);
    double in_energy = 0, out_energy = 0, first_output = 0;
    std::uint64_t t = 0;
    for (int call = 0; call < 100; ++call) {
      for (auto& s : in) s = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000.0 * double(t++) / c.rate));
      pair->up.process(in, mid);
      pair->down.process(mid, out);
      if (call == 0) first_output = std::abs(out[0]);
      if (call >= 50) {
        for (std::size_t i = 0; i < c.chunk; ++i)
          in_energy += double(in[i]) * in[i], out_energy += double(out[i]) * out[i];
      }
    }
    EXPECT_LT(first_output, 1e-3) << c.rate << ": the first output is the filters' delay";
    EXPECT_NEAR(10 * std::log10(out_energy / in_energy), 0.0, 0.1) << c.rate;
  }
  ResamplerPairs pairs;
  EXPECT_EQ(pairs.for_rate(48000), nullptr);
}

TEST(Resampler, RemovesWhatTheLowerRateCannotCarry) {
  // 6 kHz at 48 kHz going down to 8 kHz lies above its 4 kHz band and is stopped.
  ResamplerPairs pairs;
  auto& down = pairs.for_rate(8000)->down;
  std::vector<float> in(480), out(80);
  double energy = 0;
  std::uint64_t t = 0;
  for (int call = 0; call < 40; ++call) {
    for (auto& s : in) s = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 6000.0 * double(t++) / 48000));
    down.process(in, out);
    if (call >= 20) {
      for (float s : out) energy += double(s) * s;
    }
  }
  EXPECT_LT(10 * std::log10(energy / (20 * 80) / 0.125), -70.0);
}

}  // namespace
