// A simulated echo path through the audio-processing module: the far end played out comes back
// into the microphone 40 ms late and 10 dB down; with echo cancellation requested it is removed.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>
#include <vector>

#include "rtc_glue/src/audio_processing.h"

namespace {

struct EchoRun {
  double echo_energy = 0;      // into the microphone, last two seconds
  double residual_energy = 0;  // out of the module, last two seconds
  quorin::rtc_glue::AudioPathStats stats;
};

EchoRun run_echo_path(uint32_t bits) {
  auto path = std::make_unique<quorin::rtc_glue::AudioPath>();
  auto probe = std::make_shared<quorin::rtc_glue::RuntimeLifetimeProbe>();
  quorin::rtc_glue::RtcRuntime::set_current(probe);
  auto apm = quorin::rtc_glue::build_audio_processing(std::make_shared<quorin::rtc_glue::RenderActivity>(probe), *path);
  EXPECT_TRUE(path->submit_processing_request(bits, 1, probe.get()));
  EXPECT_TRUE(path->set_active_audio_processing(false, true, 0, probe.get()));

  const webrtc::StreamConfig mono(48000, 1);
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 3000.0);
  std::deque<int16_t> in_flight(40 * 48, 0);  // 40 ms of echo path
  EchoRun run;
  constexpr int kFrames = 800;
  float drain[480];
  for (int frame = 0; frame < kFrames; ++frame) {
    std::vector<int16_t> far(480);
    for (auto& sample : far) sample = static_cast<int16_t>(std::clamp(noise(random), -32000.0, 32000.0));
    std::vector<int16_t> played = far;
    apm->ProcessReverseStream(far.data(), mono, mono, played.data());
    std::vector<int16_t> mic(480);
    for (size_t i = 0; i < 480; ++i) {
      in_flight.push_back(far[i]);
      mic[i] = static_cast<int16_t>(std::lround(in_flight.front() * 0.316));  // -10 dB
      in_flight.pop_front();
    }
    std::vector<int16_t> out(480);
    apm->set_stream_delay_ms(0);
    apm->ProcessStream(mic.data(), mono, mono, out.data());
    if (frame >= kFrames - 200) {
      for (size_t i = 0; i < 480; ++i) {
        run.echo_energy += double(mic[i]) * mic[i];
        run.residual_energy += double(out[i]) * out[i];
      }
    }
    while (path->pop_tap_frame(false, drain, 480).samples != 0 || path->pop_tap_frame(true, drain, 480).samples != 0) {
    }
  }
  run.stats = path->audio_path_stats();
  quorin::rtc_glue::RtcRuntime::set_current(nullptr);
  return run;
}

TEST(EchoCancellation, TheEchoIsRemovedOnlyWhenRequested) {
  const auto cancelled = run_echo_path(1);
  const double fall_db = 10 * std::log10(cancelled.echo_energy / cancelled.residual_energy);
  EXPECT_GT(fall_db, 15.0) << fall_db;
  EXPECT_TRUE(std::isfinite(cancelled.stats.echo_return_loss_enhancement));
  EXPECT_NE(cancelled.stats.aec_delay_ms, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(cancelled.stats.tap_overflows, 0u);

  const auto kept = run_echo_path(0);
  EXPECT_NEAR(10 * std::log10(kept.echo_energy / kept.residual_energy), 0.0, 1.0);
}

}  // namespace
