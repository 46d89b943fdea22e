// The audio-processing module: the request forced onto libwebrtc's configuration, the witness of
// every processed frame, the post-processor in mono, zeroed capture, the taps and the substituted
// render reference.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "rtc_glue/src/audio_processing.h"

namespace {

using quorin::rtc_glue::AudioPath;
using Config = webrtc::AudioProcessing::Config;

TEST(ProcessingRequest, EveryAcceptedBitPatternSwitchesTheStages) {
  const struct {
    uint32_t bits;
    bool echo, noise, gain, high_pass;
  } rows[] = {
      {0, false, false, false, false}, {1, true, false, false, true},  {2, false, true, false, true},
      {3, true, true, false, true},    {4, false, false, true, true},  {5, true, false, true, true},
      {6, false, true, true, true},    {7, true, true, true, true},    {12, false, false, false, false},
      {13, true, false, false, true},  {14, false, true, false, true}, {15, true, true, false, true},
  };
  Config everything_on;
  everything_on.echo_canceller.enabled = true;
  everything_on.noise_suppression.enabled = true;
  everything_on.gain_controller1.enabled = true;
  everything_on.gain_controller2.enabled = true;
  everything_on.high_pass_filter.enabled = true;
  everything_on.pipeline.maximum_internal_processing_rate = 16000;
  for (const auto& row : rows) {
    for (const Config& given : {Config{}, everything_on}) {
      const Config applied = quorin::rtc_glue::with_request(given, row.bits);
      EXPECT_EQ(applied.echo_canceller.enabled, row.echo) << row.bits;
      EXPECT_EQ(applied.noise_suppression.enabled, row.noise) << row.bits;
      EXPECT_EQ(applied.noise_suppression.level, Config::NoiseSuppression::kHigh);
      EXPECT_EQ(applied.gain_controller2.enabled, row.gain) << row.bits;
      EXPECT_EQ(applied.gain_controller2.adaptive_digital.enabled, row.gain) << row.bits;
      EXPECT_FALSE(applied.gain_controller1.enabled);
      EXPECT_EQ(applied.high_pass_filter.enabled, row.high_pass) << row.bits;
      EXPECT_EQ(applied.pipeline.maximum_internal_processing_rate, 48000);
    }
  }
}

// A post-processor that keeps the witnesses and frames it was given and writes a fixed value.
struct ProcessingRecorder {
  std::vector<quorin::rtc_glue::ProcessingWitness> witnesses;
  std::vector<std::vector<float>> frames;
  float write = 0.5f;
};

const quorin::rtc_glue::CapturePostProcessorVtable kProcessingRecorderTable{
    [](void* self, const quorin::rtc_glue::ProcessingWitness& witness) noexcept {
      static_cast<ProcessingRecorder*>(self)->witnesses.push_back(witness);
      return true;
    },
    [](void* self, float* samples, size_t count, int32_t) noexcept {
      auto* recorder = static_cast<ProcessingRecorder*>(self);
      recorder->frames.emplace_back(samples, samples + count);
      std::fill_n(samples, count, recorder->write);
      return true;
    },
    [](void*) noexcept {}};

class AudioProcessingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quorin::rtc_glue::RtcRuntime::set_current(probe);
    path->set_capture_post_processor(quorin::rtc_glue::CapturePostProcessorWrapper(
        quorin::rtc_glue::CapturePostProcessorBox(&recorder, &kProcessingRecorderTable)));
  }
  void TearDown() override { quorin::rtc_glue::RtcRuntime::set_current(nullptr); }

  // One 10 ms stereo frame at 48 kHz through the capture path; returns the output.
  std::vector<int16_t> capture(int16_t left, int16_t right) {
    std::vector<int16_t> frame(960);
    for (size_t i = 0; i < 480; ++i) {
      frame[2 * i] = left;
      frame[2 * i + 1] = right;
    }
    const webrtc::StreamConfig config(48000, 2);
    EXPECT_EQ(apm->ProcessStream(frame.data(), config, config, frame.data()), 0);
    return frame;
  }

  std::unique_ptr<AudioPath> path = std::make_unique<AudioPath>();
  std::shared_ptr<quorin::rtc_glue::RuntimeLifetimeProbe> probe =
      std::make_shared<quorin::rtc_glue::RuntimeLifetimeProbe>();
  std::shared_ptr<quorin::rtc_glue::RenderActivity> activity =
      std::make_shared<quorin::rtc_glue::RenderActivity>(probe);
  ProcessingRecorder recorder;
  rtc::scoped_refptr<quorin::rtc_glue::QuorinAudioProcessing> apm =
      quorin::rtc_glue::build_audio_processing(activity, *path);
};

TEST_F(AudioProcessingTest, TheRequestHoldsWhateverConfigurationLibwebrtcApplies) {
  ASSERT_TRUE(apm);
  EXPECT_EQ(probe->processing_instance.load(), apm->instance_id());
  EXPECT_EQ(apm->config_sequence(), 2u);
  apm->ApplyConfig(Config{});  // everything off
  EXPECT_EQ(apm->config_sequence(), 4u);
  Config config = apm->GetConfig();
  EXPECT_TRUE(config.echo_canceller.enabled);
  EXPECT_TRUE(config.noise_suppression.enabled);
  EXPECT_EQ(config.noise_suppression.level, Config::NoiseSuppression::kHigh);
  EXPECT_TRUE(config.gain_controller2.adaptive_digital.enabled);
  EXPECT_TRUE(config.high_pass_filter.enabled);
  EXPECT_EQ(config.pipeline.maximum_internal_processing_rate, 48000);

  ASSERT_TRUE(path->submit_processing_request(1, 3, probe.get()));
  EXPECT_EQ(apm->config_sequence(), 6u);
  config = apm->GetConfig();
  EXPECT_TRUE(config.echo_canceller.enabled);
  EXPECT_FALSE(config.noise_suppression.enabled);
  EXPECT_FALSE(config.gain_controller2.enabled);

  // A second instance of the runtime voids its claim; the first keeps working.
  auto second = quorin::rtc_glue::build_audio_processing(activity, *path);
  EXPECT_EQ(probe->processing_instance.load(), UINT64_MAX);
  EXPECT_NE(second->instance_id(), apm->instance_id());
  capture(1000, 1000);
  EXPECT_EQ(recorder.witnesses.back().instance_id, apm->instance_id());
}

// One thread applies requests while another processes frames and a third watches the sequence:
// the sequence is seen odd while a request is applied, and a frame witnessed as stable carries
// exactly the request the sequence says was applied before it, never half of one.
TEST_F(AudioProcessingTest, RequestsAppliedDuringCaptureNeverReachAFrameHalfApplied) {
  ASSERT_TRUE(apm);
  // Generation g carries kBits[g % 4]; generation 0 is the default request, bits 7.
  constexpr uint32_t kBits[] = {7, 3, 13, 1};
  constexpr uint64_t kApplies = 400;
  const uint64_t base = apm->config_sequence();
  std::atomic<bool> done{false};
  std::atomic<uint64_t> odd_seen{0};
  std::atomic<bool> went_back{false};
  std::thread watcher([&] {
    uint64_t last = 0;
    while (!done.load()) {
      const uint64_t s = apm->config_sequence();
      if (s % 2 == 1) ++odd_seen;
      if (s < last) went_back = true;
      last = s;
    }
  });
  std::atomic<uint64_t> captured{0};
  std::thread capturer([&] {
    while (!done.load()) {
      capture(1000, -1000);
      ++captured;
    }
  });
  for (uint64_t g = 1; g <= kApplies; ++g) {
    ASSERT_TRUE(path->submit_processing_request(kBits[g % 4], g, probe.get())) << g;
  }
  // A few frames after the last request too.
  const uint64_t frames_then = captured.load();
  while (captured.load() < frames_then + 3) std::this_thread::yield();
  done = true;
  watcher.join();
  capturer.join();

  EXPECT_EQ(apm->config_sequence(), base + 2 * kApplies);
  EXPECT_GT(odd_seen.load(), 0u);
  EXPECT_FALSE(went_back.load());
  size_t stable = 0;
  for (const auto& witness : recorder.witnesses) {
    if (!witness.config_stable) continue;
    ++stable;
    ASSERT_EQ(witness.config_sequence % 2, 0u);
    const uint64_t applied = (witness.config_sequence - base) / 2;
    ASSERT_LE(applied, kApplies);
    EXPECT_EQ(witness.request_generation, applied);
    EXPECT_EQ(witness.request_bits, kBits[applied % 4]) << applied;
  }
  EXPECT_GT(stable, 0u);
  EXPECT_EQ(recorder.witnesses.back().request_generation, kApplies);
}

TEST_F(AudioProcessingTest, EveryFrameReachesThePostProcessorInMonoWithItsWitness) {
  ASSERT_TRUE(path->submit_processing_request(12, 5, probe.get()));  // no built-in stages
  for (int i = 0; i < 3; ++i) capture(8000, 4000);
  ASSERT_EQ(recorder.witnesses.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const auto& witness = recorder.witnesses[i];
    EXPECT_EQ(witness.request_bits, 12u);
    EXPECT_EQ(witness.request_generation, 5u);
    EXPECT_EQ(witness.config_sequence, 4u);
    EXPECT_TRUE(witness.config_stable);
    EXPECT_EQ(witness.frame_sequence, i + 1);
    EXPECT_EQ(witness.runtime_probe, reinterpret_cast<uint64_t>(probe.get()));
    EXPECT_FALSE(witness.render_active);
  }
  ASSERT_EQ(recorder.frames.back().size(), 480u);
  // The mean of the two channels (libwebrtc's band filters shave a little off a constant).
  EXPECT_NEAR(recorder.frames.back()[100], (8000 + 4000) / (2 * 32768.0), 0.03);
  // What the post-processor wrote goes out in both channels.
  const auto out = capture(8000, 4000);
  EXPECT_EQ(out[200], 16384);
  EXPECT_EQ(out[201], 16384);
  recorder.write = std::numeric_limits<float>::quiet_NaN();
  const auto cleared = capture(8000, 4000);
  EXPECT_EQ(cleared[10], 0);
  EXPECT_EQ(cleared[11], 0);

  const auto counters = path->audio_path_counters();
  EXPECT_EQ(counters.capture_frames, 5u);
  EXPECT_EQ(counters.capture_rate_hz, 48000);
}

TEST_F(AudioProcessingTest, ZeroedCaptureSendsSilenceAndSkipsThePostProcessor) {
  path->set_capture_output_zeroed(true);
  const auto out = capture(12000, -12000);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }));
  EXPECT_TRUE(recorder.witnesses.empty());
}

TEST_F(AudioProcessingTest, TheActiveRuntimeTapsItsFramesAndSubstitutesTheSystemOutput) {
  const webrtc::StreamConfig mono(48000, 1);
  std::vector<int16_t> render(480, 1000);
  std::vector<int16_t> played = render;
  // Not active: nothing tapped.
  apm->ProcessReverseStream(render.data(), mono, mono, played.data());
  float out[480];
  EXPECT_EQ(path->pop_tap_frame(true, out, 480).samples, 0u);

  ASSERT_TRUE(path->set_active_audio_processing(true, true, 0, probe.get()));
  apm->ProcessReverseStream(render.data(), mono, mono, played.data());
  auto stats = path->audio_path_stats();
  EXPECT_EQ(stats.substitution_mode, 1);  // no loopback audio yet
  EXPECT_EQ(stats.passthrough_frames, 1u);
  EXPECT_EQ(path->pop_tap_frame(true, out, 480).samples, 480u);
  EXPECT_NEAR(out[0], 1000 / 32768.0, 1e-6);

  std::vector<float> pairs(2 * 720);
  for (size_t i = 0; i < 720; ++i) {
    pairs[2 * i] = 0.5f;
    pairs[2 * i + 1] = 0.25f;
  }
  path->push_loopback_reference(reinterpret_cast<const uint8_t*>(pairs.data()), pairs.size() * 4);
  apm->ProcessReverseStream(render.data(), mono, mono, played.data());
  stats = path->audio_path_stats();
  EXPECT_EQ(stats.substitution_mode, 2);
  EXPECT_EQ(stats.reference_switches, 1u);
  EXPECT_EQ(stats.substituted_frames, 1u);
  EXPECT_EQ(stats.min_lead_frames, 720u);
  EXPECT_EQ(played, render);  // what is played out is untouched
  // The tapped reference is the average of the system output's two channels.
  EXPECT_EQ(path->pop_tap_frame(true, out, 480).reference_switches, 1u);
  EXPECT_NEAR(out[0], std::lround(0.375 * 32767) / 32768.0, 1e-6);

  // The next frame finds only 240 pairs: silence instead of a stale reference.
  apm->ProcessReverseStream(render.data(), mono, mono, played.data());
  EXPECT_EQ(path->audio_path_stats().underrun_frames, 1u);
  capture(500, 500);
  EXPECT_EQ(path->pop_tap_frame(false, out, 480).samples, 480u);
  ASSERT_TRUE(path->set_active_audio_processing(false, false, 0, nullptr));
}

}  // namespace
