/*
 * Feeds signals through process_voice_frame and checks the high-pass filter, the gate, the boost
 * and the limiter. run cuts a signal into 10 ms frames, collects the processed samples and notes
 * after each frame whether the gate is open. VoiceDsp carries its state from frame to frame and
 * from one run call to the next, so a test case that needs a fresh start makes its own.
 */
#include "src/native_dsp/voice_dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using quorin::native_dsp::FrameParams;
using quorin::native_dsp::VoiceDsp;

struct Run {
  std::vector<float> out;
  std::vector<bool> open_at_frame_end;
};

Run run(VoiceDsp& dsp, const std::vector<float>& signal, const FrameParams& params, std::uint32_t rate = 48000) {
  Run r;
  const std::size_t n = rate / 100;
  // A tail shorter than one frame is dropped, so out can be shorter than signal.
  for (std::size_t at = 0; at + n <= signal.size(); at += n) {
    // process_voice_frame writes into the frame it gets, so it works on a copy and signal stays
    // intact for comparison.
    std::vector<float> frame(signal.begin() + at, signal.begin() + at + n);
    quorin::native_dsp::process_voice_frame(dsp, frame, rate, params);
    r.out.insert(r.out.end(), frame.begin(), frame.end());
    r.open_at_frame_end.push_back(dsp.gate.open);
  }
  return r;
}

void tone(std::vector<float>& s, double seconds, double amplitude, double hz = 1000) {
  const std::size_t count = static_cast<std::size_t>(seconds * 48000);
  for (std::size_t i = 0; i < count; ++i) {
    // The phase follows the length of s, so a tone appended to another goes on from the same
    // sample count; 48000 is fixed here, whatever rate run is given.
    s.push_back(static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * double(s.size()) / 48000)));
  }
}

FrameParams gate_at(double threshold_db) {
  FrameParams params;
  params.gate_on = 1;
  params.gate_threshold_db = threshold_db;
  return params;
}

TEST(VoiceDsp, HighPassCoefficientsPerRate) {
  struct Case {
    std::uint32_t rate;
    double b0, b1, a1, a2;
  };
  // b2 has no column because it equals b0, and b1 is -2 * b0; the three add up to zero, so a
  // constant input is filtered out.
  for (const auto& c : {Case{8000, 0.945976856003, -1.891953712006, -1.889033079395, 0.894874344617},
                        Case{16000, 0.972613898500, -1.945227797000, -1.944477657767, 0.945977936232},
                        Case{32000, 0.986211924627, -1.972423849254, -1.972233729195, 0.972613969313},
                        Case{48000, 0.990786697940, -1.981573395881, -1.981488509145, 0.981658282617}}) {
    VoiceDsp dsp;
    dsp.configure(c.rate);
    EXPECT_NEAR(dsp.b0, c.b0, 1e-11) << c.rate;
    EXPECT_NEAR(dsp.b2, c.b0, 1e-11) << c.rate;
    EXPECT_NEAR(dsp.b1, c.b1, 1e-11) << c.rate;
    EXPECT_NEAR(dsp.a1, c.a1, 1e-11) << c.rate;
    EXPECT_NEAR(dsp.a2, c.a2, 1e-11) << c.rate;
  }
}

// A tone just above the threshold over a quieter one: a 15 ms burst lets the gate close again
// within about 20 ms of its end, a 50 ms one holds it open for 50 ms after it ends.
TEST(VoiceDsp, GateRejectsAShortBurstAndHoldsAfterALongerOne) {
  struct Case {
    double burst_s;
    int open_until_ms;  // after the burst's end, still open at this time (0: none)
    int closed_by_ms;
  };
  for (const auto& c : {Case{0.015, 0, 35}, Case{0.050, 45, 70}}) {
    VoiceDsp dsp;
    const auto params = gate_at(-45);
    std::vector<float> signal;
    tone(signal, 0.300, 0.001);
    tone(signal, c.burst_s, 0.0112);
    tone(signal, 0.300, 0.001);
    const auto r = run(dsp, signal, params);
    const int end_ms = 300 + static_cast<int>(c.burst_s * 1000);
    // Entry k holds the state at (k + 1) * 10 ms, so 350 ms is read from entry 34.
    auto open_at = [&](int ms) { return r.open_at_frame_end[static_cast<std::size_t>(ms / 10 - 1)]; };
    EXPECT_FALSE(open_at(290)) << c.burst_s;
    if (c.open_until_ms) {
      // The 50 ms burst ends at 350 ms: open is checked from 360 to 390, closed at 420. The 15 ms
      // burst ends at 315 and is checked as closed at 350.
      for (int ms = end_ms + 10; ms <= end_ms + c.open_until_ms; ms += 10) EXPECT_TRUE(open_at(ms)) << ms;
    }
    EXPECT_FALSE(open_at(end_ms + c.closed_by_ms)) << c.burst_s;
  }
}

TEST(VoiceDsp, SilenceAfterSpeechFallsToTheFloorAndIsMutedOnceClosedLongEnough) {
  VoiceDsp dsp;
  const auto params = gate_at(-45);
  std::vector<float> signal;
  tone(signal, 0.5, 0.1);
  tone(signal, 2.0, 0.00316);  // -50 dBFS background, below the threshold
  const auto r = run(dsp, signal, params);
  auto peak = [&](double from, double to) {
    float p = 0;
    for (auto i = std::size_t(from * 48000); i < std::size_t(to * 48000); ++i) p = std::max(p, std::abs(r.out[i]));
    return p;
  };
  EXPECT_GT(peak(0.3, 0.5), 0.05f);
  // The gate is closed but not yet muted: the 0.00316 background comes through at least 10 times
  // quieter, yet not as zero.
  EXPECT_GT(peak(0.9, 1.3), 0.00005f);
  EXPECT_LT(peak(0.9, 1.3), 0.0003f);
  EXPECT_EQ(peak(2.1, 2.5), 0.0f);
}

TEST(VoiceDsp, BoostWithSoftClip) {
  // k is the room above the knee at 0.5, which tanh approaches but does not pass: the top is 0.95
  // in plain mode and 0.7943, or -2 dBFS, in native mode. 0.4 times 2.0 is 0.8, which is 0.3 over
  // the knee and gives about 0.762 in plain mode.
  const double k = 0.45, native_k = 0.2943282347242815;
  struct Case {
    float x;
    double boost;
    bool native;
    double expected;
  };
  for (const auto& c :
       {Case{0.4f, 2.0, false, 0.5 + k * std::tanh(0.3 / k)}, Case{-0.4f, 2.0, false, -(0.5 + k * std::tanh(0.3 / k))},
        Case{0.2f, 2.0, false, 0.4}, Case{0.4f, 2.0, true, 0.5 + native_k * std::tanh(0.3 / native_k)},
        Case{0.9f, 1.5, true, 0.5 + native_k * std::tanh(0.85 / native_k)}}) {
    EXPECT_NEAR(quorin::native_dsp::boost_sample(c.x, c.boost, c.native), c.expected, 1e-6) << c.x << " x" << c.boost;
  }
}

// 0 dBFS and louder come out at or below the -2 dBFS ceiling; below the knee the limiter only delays.
TEST(VoiceDsp, LimiterKeepsTheCeiling) {
  for (double amplitude : {0.5, 1.0, 4.0}) {
    VoiceDsp dsp;
    FrameParams params;
    params.native_mode = 1;
    params.agc_requested = 1;
    std::vector<float> signal;
    tone(signal, 0.2, amplitude, 440);
    const auto r = run(dsp, signal, params);
    float peak = 0;
    for (float s : r.out) peak = std::max(peak, std::abs(s));
    EXPECT_LE(peak, quorin::native_dsp::kLimiterCeiling) << amplitude;
    if (amplitude < 0.7) {
      for (std::size_t i = 47; i < r.out.size(); ++i) ASSERT_EQ(r.out[i], signal[i - 47]) << i;
    } else {
      EXPECT_GT(peak, 0.7f) << amplitude;
    }
  }
}

TEST(VoiceDsp, InactiveFrameIsNeitherFilteredNorGatedButStillLimitedInNativeMode) {
  VoiceDsp dsp;
  FrameParams params;  // no denoise, no gate, boost 1.0
  params.native_mode = 1;
  std::vector<float> dc(4800, 0.3f);
  auto r = run(dsp, dc, params);
  for (std::size_t i = 0; i < r.out.size(); ++i) ASSERT_EQ(r.out[i], 0.3f) << i;  // a high-pass would remove DC
  params.agc_requested = 1;  // the limiter joins, one block and a bit late
  // The same dsp goes on, but the limiter's delay line starts out empty, so 47 zeros come out
  // before the constant does.
  r = run(dsp, dc, params);
  for (std::size_t i = 0; i < 47; ++i) ASSERT_EQ(r.out[i], 0.0f) << i;
  for (std::size_t i = 47; i < r.out.size(); ++i) ASSERT_EQ(r.out[i], 0.3f) << i;
}

TEST(VoiceDsp, RefusesAFrameOfTheWrongSize) {
  VoiceDsp dsp;
  // 441 samples are exactly 10 ms at 44100 Hz, so even a frame that fits its rate is refused here.
  std::vector<float> frame(441);
  EXPECT_THROW(quorin::native_dsp::process_voice_frame(dsp, frame, 44100, {}), std::logic_error);
}

}  // namespace
