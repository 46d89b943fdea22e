#include "src/native_agc/own_gain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

using quorin::native_agc::OwnGain;

// A voiced, speech-like sound (a 140 Hz fundamental with falling harmonics) at a level, one
// second at a time, with half-second pauses of steady noise under it throughout.
struct Talker {
  double speech_rms, noise_rms;
  std::mt19937 random{11};
  std::uint64_t t = 0;

  std::vector<float> frame() {
    std::normal_distribution<double> noise(0.0, noise_rms);
    std::vector<float> out(480);
    double norm = 0;
    for (int k = 1; k <= 20; ++k) norm += 0.5 / (k * k);
    const double scale = speech_rms / std::sqrt(norm);
    for (auto& s : out) {
      const bool talking = (t % 72000) < 48000;
      double v = noise(random);
      if (talking) {
        for (int k = 1; k <= 20; ++k) v += scale / k * std::sin(2 * std::numbers::pi * 140.0 * k * t / 48000.0 + k);
      }
      s = static_cast<float>(v);
      ++t;
    }
    return out;
  }
};

struct GainCase {
  double speech_dbfs, noise_dbfs, target_db;
};

class OwnGainTarget : public testing::TestWithParam<GainCase> {};

TEST_P(OwnGainTarget, ReachesTheTargetAtOneDecibelPerFrameOnceFarFromIt) {
  const auto c = GetParam();
  OwnGain gain;
  gain.configure(48000, false, 0.0);
  Talker talker{std::pow(10.0, c.speech_dbfs / 20.0), std::pow(10.0, c.noise_dbfs / 20.0)};
  double largest_rise = 0;
  for (int f = 0; f < 3000; ++f) {
    const double before = gain.gain_db;
    const auto frame = talker.frame();
    gain.feed(frame, false);
    largest_rise = std::max(largest_rise, gain.gain_db - before);
  }
  EXPECT_TRUE(gain.speech_seen());
  EXPECT_NEAR(gain.slow_level_db, c.speech_dbfs, 1.0);
  // The noise floor follows the quietest frames, a little under the noise's mean level.
  EXPECT_NEAR(gain.gain_db, c.target_db, 1.0);
  if (c.target_db > 6) {
    EXPECT_DOUBLE_EQ(largest_rise, 1.0);
  } else {
    EXPECT_LT(largest_rise, 1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, OwnGainTarget,
                         testing::Values(GainCase{-40, -70, 20}, GainCase{-40, -55, 5}, GainCase{-15, -70, -5}));

TEST(OwnGain, StartsFromARestoredGainClampedAndIgnoresOtherRates) {
  struct Case {
    std::uint32_t rate;
    bool found;
    double gain;
    bool configured;
    double expected;
    bool restored;
  };
  for (const auto& c : {Case{48000, true, 12.0, true, 12.0, true}, Case{16000, true, 45.0, true, 30.0, true},
                        Case{8000, true, NAN, true, 0.0, false}, Case{32000, false, 9.0, true, 0.0, false},
                        Case{44100, true, 5.0, false, 0.0, false}}) {
    OwnGain gain;
    gain.configure(c.rate, c.found, c.gain);
    EXPECT_EQ(gain.configured(), c.configured) << c.rate;
    if (!c.configured) continue;
    EXPECT_DOUBLE_EQ(gain.gain_db, c.expected) << c.rate;
    EXPECT_EQ(gain.restored, c.restored) << c.rate;
    EXPECT_NEAR(10 * std::log10(gain.noise_power), -84.29, 0.01);
    EXPECT_EQ(gain.noise_countdown, 500);
  }
}

TEST(OwnGain, WithoutSpeechOnlyLowersTowardTheNoiseAllowance) {
  OwnGain gain;
  gain.configure(48000, true, 25.0);
  Talker noise_only{0.0, std::pow(10.0, -40 / 20.0)};
  for (int f = 0; f < 29; ++f) gain.feed(noise_only.frame(), false);
  EXPECT_DOUBLE_EQ(gain.gain_db, 25.0);
  gain.feed(noise_only.frame(), false);
  EXPECT_NEAR(gain.gain_db, 25.0 - 0.72, 1e-9);
  for (int f = 0; f < 100; ++f) gain.feed(noise_only.frame(), false);
  EXPECT_DOUBLE_EQ(gain.gain_db, 0.0);  // noise at -40 dBFS allows no gain above 0 dB
}

}  // namespace
