#include "platform/denoise/rnnoise.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iostream>

#include "tests/support/spoken_fixture.h"

namespace {

using quorin::denoise::kRnnoiseFrame;
using quorin::denoise::RnnoiseState;

struct Figures {
  double pause_reduction_db;  // how much quieter the pauses came out
  double speech_change_db;    // output over input energy on speech frames
};

double energy(const float* s) {
  double e = 0;
  for (std::size_t i = 0; i < kRnnoiseFrame; ++i) e += double(s[i]) * s[i];
  return e;
}

// Runs the fixture through one state; the network's output lags its input by one frame.
Figures denoise_fixture(double noise_dbfs) {
  const auto fixture = quorin_test::spoken_fixture(QUORIN_PHRASE_WAV, noise_dbfs);
  EXPECT_GT(fixture.noisy.size(), 48000u * 3);
  auto state = RnnoiseState::create();
  EXPECT_TRUE(state.has_value()) << state.error();
  const std::size_t frames = fixture.noisy.size() / kRnnoiseFrame;
  std::vector<float> out(fixture.noisy.size());
  std::array<float, kRnnoiseFrame> in{};
  for (std::size_t f = 0; f < frames; ++f) {
    for (std::size_t i = 0; i < kRnnoiseFrame; ++i) in[i] = fixture.noisy[f * kRnnoiseFrame + i] * 32768.0f;
    auto vad = state->process(in, std::span<float, kRnnoiseFrame>(&out[f * kRnnoiseFrame], kRnnoiseFrame));
    EXPECT_TRUE(vad.has_value());
    for (std::size_t i = 0; i < kRnnoiseFrame; ++i) out[f * kRnnoiseFrame + i] /= 32768.0f;
  }
  // A pause is a frame at least 100 ms away from any speech (the network's hangover is not a pause)
  // once the first word was heard: before any voice the network lets steady sound through.
  std::vector<double> clean(frames);
  for (std::size_t f = 0; f < frames; ++f) clean[f] = energy(&fixture.clean[f * kRnnoiseFrame]) / kRnnoiseFrame;
  std::size_t first_word = 0;
  while (first_word < frames && clean[first_word] == 0.0) ++first_word;
  auto in_pause = [&](std::size_t f) {
    if (f < first_word) return false;
    for (std::size_t g = f > 10 ? f - 10 : 0; g < std::min(frames, f + 11); ++g) {
      if (clean[g] != 0.0) return false;
    }
    return true;
  };
  double pause_in = 0, pause_out = 0, speech_in = 0, speech_out = 0;
  for (std::size_t f = 0; f + 1 < frames; ++f) {
    const double e_in = energy(&fixture.noisy[f * kRnnoiseFrame]);
    const double e_out = energy(&out[(f + 1) * kRnnoiseFrame]);
    if (in_pause(f)) {
      pause_in += e_in, pause_out += e_out;
    } else if (10 * std::log10(clean[f]) > -30) {
      speech_in += e_in, speech_out += e_out;
    }
  }
  return {10 * std::log10(pause_in / pause_out), 10 * std::log10(speech_out / speech_in)};
}

TEST(Rnnoise, QuietensThePausesOfASpokenPhraseAndKeepsTheSpeech) {
  const auto at40 = denoise_fixture(-40);
  EXPECT_GE(at40.pause_reduction_db, 10.0);
  EXPECT_LE(std::abs(at40.speech_change_db), 3.0);
  for (double level : {-30.0, -40.0, -50.0}) {
    const auto f = level == -40 ? at40 : denoise_fixture(level);
    std::cout << "noise " << level << " dBFS: pauses " << f.pause_reduction_db << " dB quieter, speech "
              << f.speech_change_db << " dB\n";
  }
}

TEST(Rnnoise, ResetGoesBackToAFreshStateAndStatesAreIndependent) {
  auto a = RnnoiseState::create();
  auto b = RnnoiseState::create();
  ASSERT_TRUE(a && b);
  std::array<float, kRnnoiseFrame> in{}, out_a{}, out_b{};
  auto frame = [&](int k) {
    for (std::size_t i = 0; i < kRnnoiseFrame; ++i) {
      in[i] = static_cast<float>(8000 * std::sin(0.05 * double(i + k * kRnnoiseFrame)) + ((i * 7919 + k) % 200));
    }
  };
  for (int k = 0; k < 20; ++k) {
    frame(k);
    ASSERT_TRUE(a->process(in, out_a));
  }
  a->reset();
  for (int k = 0; k < 5; ++k) {
    frame(k);
    ASSERT_TRUE(a->process(in, out_a));
    ASSERT_TRUE(b->process(in, out_b));
    EXPECT_EQ(out_a, out_b) << "frame " << k;
  }
  EXPECT_GT(energy(out_a.data()), 0.0);
}

}  // namespace
