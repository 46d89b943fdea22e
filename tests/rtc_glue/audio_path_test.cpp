// The audio-path controls: gain, the processing request and its generations, the active runtime,
// the tap queues, the loopback ring, the statistics and the post-processor slot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "rtc_glue/src/audio_path.h"
#include "rtc_glue/src/ffi.h"

namespace {

using quorin::rtc_glue::AudioPath;
using quorin::rtc_glue::RuntimeLifetimeProbe;

// A runtime's probe published as the current one for the life of the fixture.
class AudioPathTest : public ::testing::Test {
 protected:
  void SetUp() override { quorin::rtc_glue::RtcRuntime::set_current(probe); }
  void TearDown() override { quorin::rtc_glue::RtcRuntime::set_current(nullptr); }

  std::unique_ptr<AudioPath> path = std::make_unique<AudioPath>();
  std::shared_ptr<RuntimeLifetimeProbe> probe = std::make_shared<RuntimeLifetimeProbe>();
};

class FakeInstance final : public quorin::rtc_glue::RegisteredProcessing {
 public:
  FakeInstance(AudioPath& path, const RuntimeLifetimeProbe* probe) : path_(path), probe_(probe) {}
  const RuntimeLifetimeProbe* runtime_probe() const override { return probe_; }
  void reapply_request() override { applied.push_back(path_.effective_request(probe_)->bits); }
  webrtc::AudioProcessingStats statistics() override { return stats; }

  std::vector<uint32_t> applied;
  webrtc::AudioProcessingStats stats;

 private:
  AudioPath& path_;
  const RuntimeLifetimeProbe* probe_;
};

TEST_F(AudioPathTest, PlayoutGainReplacesInvalidValuesAndCapsAtTen) {
  const struct {
    float given;
    float stored;
  } cases[] = {{-0.5f, 1.0f},
               {std::numeric_limits<float>::quiet_NaN(), 1.0f},
               {std::numeric_limits<float>::infinity(), 1.0f},
               {12.5f, 10.0f},
               {0.0f, 0.0f},
               {3.5f, 3.5f}};
  EXPECT_EQ(path->playout_gain(), 1.0f);
  for (const auto& c : cases) {
    path->set_playout_gain(c.given);
    EXPECT_EQ(path->playout_gain(), c.stored) << c.given;
  }
}

TEST_F(AudioPathTest, RequestsAreCheckedAndOrderedByGenerationPerRuntime) {
  EXPECT_EQ(path->current_request()->bits, 7u);
  EXPECT_EQ(path->current_request()->generation, 0u);
  const struct {
    uint32_t bits;
    uint64_t generation;
    bool accepted;
    uint32_t bits_after;
    uint64_t generation_after;
  } steps[] = {
      {7, 0, false, 7, 0},                         // generation 0
      {8, 1, false, 7, 0},                         // gain bits 10
      {16, 1, false, 7, 0},                        // out of range
      {12, 5, true, 12, 5}, {3, 5, false, 12, 5},  // same generation, other bits
      {12, 5, true, 12, 5},                        // same generation, same bits: nothing changes
      {3, 4, false, 12, 5},                        // older
      {3, 6, true, 3, 6},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(path->submit_processing_request(step.bits, step.generation, probe.get()), step.accepted)
        << step.bits << "/" << step.generation;
    EXPECT_EQ(path->current_request()->bits, step.bits_after);
    EXPECT_EQ(path->current_request()->generation, step.generation_after);
  }
  EXPECT_EQ(path->current_request()->owner, probe);

  // Not the current runtime, or a destroyed one: refused whatever the generation.
  RuntimeLifetimeProbe stranger;
  EXPECT_FALSE(path->submit_processing_request(1, 100, &stranger));
  EXPECT_FALSE(path->submit_processing_request(1, 100, nullptr));
  probe->destroyed = true;
  EXPECT_FALSE(path->submit_processing_request(1, 100, probe.get()));
  EXPECT_EQ(path->current_request()->generation, 6u);

  // A later runtime's request replaces the earlier one whatever the generations.
  auto later = std::make_shared<RuntimeLifetimeProbe>();
  quorin::rtc_glue::RtcRuntime::set_current(later);
  EXPECT_TRUE(path->submit_processing_request(1, 1, later.get()));
  EXPECT_EQ(path->current_request()->owner, later);
  EXPECT_EQ(path->effective_request(later.get())->bits, 1u);
  EXPECT_EQ(path->effective_request(probe.get())->bits, 7u);
}

TEST_F(AudioPathTest, AcceptedRequestsAreReappliedToTheRuntimesInstancesOnly) {
  RuntimeLifetimeProbe other;
  FakeInstance mine(*path, probe.get());
  FakeInstance theirs(*path, &other);
  path->add_instance(&mine);
  path->add_instance(&theirs);
  EXPECT_EQ(mine.applied, std::vector<uint32_t>{7});
  ASSERT_TRUE(path->submit_processing_request(3, 1, probe.get()));
  ASSERT_TRUE(path->submit_processing_request(3, 1, probe.get()));
  EXPECT_EQ(mine.applied, (std::vector<uint32_t>{7, 3}));
  EXPECT_EQ(theirs.applied, std::vector<uint32_t>{7});
  path->remove_instance(&mine);
  ASSERT_TRUE(path->submit_processing_request(1, 2, probe.get()));
  EXPECT_EQ(mine.applied.size(), 2u);
  path->remove_instance(&theirs);
}

TEST_F(AudioPathTest, ActiveProcessingNeedsTheCurrentProbeAndCapsTheDelay) {
  RuntimeLifetimeProbe stranger;
  EXPECT_FALSE(path->set_active_audio_processing(true, true, 50, &stranger));
  EXPECT_EQ(path->active_probe(), nullptr);
  EXPECT_TRUE(path->set_active_audio_processing(true, false, 500, probe.get()));
  EXPECT_EQ(path->capture_delay_ms(), 170u);
  EXPECT_TRUE(path->substitute_reference());
  EXPECT_FALSE(path->tap_frames());
  EXPECT_EQ(path->active_probe(), probe.get());
  EXPECT_FALSE(path->set_active_audio_processing(false, true, 20, &stranger));
  EXPECT_EQ(path->capture_delay_ms(), 170u);
  EXPECT_TRUE(path->set_active_audio_processing(false, false, 500, nullptr));
  EXPECT_EQ(path->capture_delay_ms(), 0u);
  EXPECT_FALSE(path->substitute_reference());
  EXPECT_EQ(path->active_probe(), nullptr);
}

TEST_F(AudioPathTest, LoopbackPushesKeepTheNewestWholePairs) {
  auto& ring = path->loopback_ring();
  std::vector<float> pairs(2 * 4802);
  for (size_t i = 0; i < pairs.size(); ++i) pairs[i] = static_cast<float>(i);
  path->push_loopback_reference(reinterpret_cast<const uint8_t*>(pairs.data()), 38408);
  EXPECT_EQ(ring.write_total.load(), 4800u);
  EXPECT_EQ(ring.pairs_pushed.load(), 4800u);
  EXPECT_EQ(ring.pairs[0], 2.0f);  // the oldest pair was dropped
  EXPECT_EQ(ring.pairs[2 * 4799 + 1], 9601.0f);
  const int64_t fed = ring.last_feed_ns.load();
  EXPECT_GT(fed, 0);
  path->push_loopback_reference(reinterpret_cast<const uint8_t*>(pairs.data()), 7);
  EXPECT_EQ(ring.write_total.load(), 4800u);
  EXPECT_GE(ring.last_feed_ns.load(), fed);
  // The ring wraps at 9600 pairs.
  for (size_t i = 0; i < 2; ++i) {
    path->push_loopback_reference(reinterpret_cast<const uint8_t*>(pairs.data() + 2 + 2 * i), 38400);
  }
  EXPECT_EQ(ring.write_total.load(), 14400u);
  EXPECT_EQ(ring.pairs[0], 4.0f);
  EXPECT_EQ(path->audio_path_stats().loopback_pairs_pushed, 14400u);
}

TEST_F(AudioPathTest, TapQueuesMixToMonoConsumeShortReadsAndDropWhenFull) {
  float out[480];
  EXPECT_EQ(path->pop_tap_frame(false, out, 480).samples, 0u);
  EXPECT_EQ(path->pop_tap_frame(false, out, 480).timestamp_ns, 0);

  std::vector<int16_t> stereo(960);
  for (size_t i = 0; i < 480; ++i) {
    stereo[2 * i] = 16384;
    stereo[2 * i + 1] = -8192;
  }
  path->render_tap().push(stereo.data(), 480, 2, 48000, 3);
  const auto short_read = path->pop_tap_frame(true, out, 100);
  EXPECT_EQ(short_read.samples, 100u);
  EXPECT_EQ(short_read.sample_rate_hz, 48000);
  EXPECT_EQ(short_read.reference_switches, 3u);
  EXPECT_GT(short_read.timestamp_ns, 0);
  EXPECT_FLOAT_EQ(out[99], (16384.0f - 8192.0f) / (2 * 32768.0f));
  EXPECT_EQ(path->pop_tap_frame(true, out, 480).samples, 0u);  // consumed

  for (int i = 0; i < 65; ++i) path->capture_tap().push(stereo.data(), 480, 2, 48000, 0);
  path->capture_tap().push(stereo.data(), 481, 2, 48000, 0);  // too long: not a tap frame
  EXPECT_EQ(path->audio_path_stats().tap_overflows, 1u);
  int queued = 0;
  while (path->pop_tap_frame(false, out, 480).samples == 480) ++queued;
  EXPECT_EQ(queued, 64);
}

TEST_F(AudioPathTest, StatisticsResetTheLeadsAndAskTheActiveInstance) {
  auto& substitution = path->substitution();
  substitution.note_lead(900);
  substitution.note_lead(720);
  substitution.note_lead(1300);
  auto stats = path->audio_path_stats();
  EXPECT_EQ(stats.min_lead_frames, 720u);
  EXPECT_EQ(stats.max_lead_frames, 1300u);
  EXPECT_EQ(stats.aec_delay_ms, std::numeric_limits<int32_t>::min());
  EXPECT_TRUE(std::isnan(stats.echo_return_loss_enhancement));
  EXPECT_TRUE(std::isnan(stats.echo_return_loss));
  stats = path->audio_path_stats();
  EXPECT_EQ(stats.min_lead_frames, 0u);
  EXPECT_EQ(stats.max_lead_frames, 0u);

  FakeInstance instance(*path, probe.get());
  instance.stats.delay_ms = 40;
  instance.stats.echo_return_loss_enhancement = 12.5;
  path->add_instance(&instance);
  EXPECT_EQ(path->audio_path_stats().aec_delay_ms, std::numeric_limits<int32_t>::min());
  ASSERT_TRUE(path->set_active_audio_processing(false, true, 0, probe.get()));
  stats = path->audio_path_stats();
  EXPECT_EQ(stats.aec_delay_ms, 40);
  EXPECT_EQ(stats.echo_return_loss_enhancement, 12.5);
  EXPECT_TRUE(std::isnan(stats.echo_return_loss));
  path->remove_instance(&instance);
}

TEST_F(AudioPathTest, CountersSumAndResetTheirMaximaOnRead) {
  path->record_capture_timing(300, 40, 48000, 32000);
  path->record_capture_timing(100, 90, 44100, 48000);
  auto counters = path->audio_path_counters();
  EXPECT_EQ(counters.capture_frames, 2u);
  EXPECT_EQ(counters.processing_ns, 400u);
  EXPECT_EQ(counters.post_processing_ns, 130u);
  EXPECT_EQ(counters.processing_ns_max, 300u);
  EXPECT_EQ(counters.post_processing_ns_max, 90u);
  EXPECT_EQ(counters.capture_rate_hz, 44100);
  EXPECT_EQ(counters.processing_rate_hz, 48000);
  counters = path->audio_path_counters();
  EXPECT_EQ(counters.capture_frames, 2u);
  EXPECT_EQ(counters.processing_ns_max, 0u);
  EXPECT_EQ(counters.post_processing_ns_max, 0u);
}

// A post-processor of the binding layer that records its calls and can be told to fail.
struct Recorder {
  std::vector<std::string> calls;
  bool fail_process = false;
  int* released = nullptr;
};

const quorin::rtc_glue::CapturePostProcessorVtable kRecorderTable{
    [](void* self, const quorin::rtc_glue::ProcessingWitness& witness) noexcept {
      static_cast<Recorder*>(self)->calls.push_back("witness " + std::to_string(witness.frame_sequence));
      return true;
    },
    [](void* self, float* samples, size_t count, int32_t rate) noexcept {
      auto* recorder = static_cast<Recorder*>(self);
      recorder->calls.push_back("process " + std::to_string(count) + "@" + std::to_string(rate));
      samples[0] = 0.5f;
      return !recorder->fail_process;
    },
    [](void* self) noexcept {
      auto* recorder = static_cast<Recorder*>(self);
      ++*recorder->released;
      delete recorder;
    }};

quorin::rtc_glue::CapturePostProcessorBox recorder_box(Recorder*& recorder, int& released) {
  recorder = new Recorder{{}, false, &released};
  return quorin::rtc_glue::CapturePostProcessorBox(recorder, &kRecorderTable);
}

TEST_F(AudioPathTest, PostProcessorGetsTheWitnessThenTheFrameAndStopsAfterAFailure) {
  float mono[480] = {};
  quorin::rtc_glue::ProcessingWitness witness;
  witness.frame_sequence = 9;
  EXPECT_FALSE(path->run_post_processor(mono, 480, 48000, witness));

  int released = 0;
  Recorder* first = nullptr;
  path->set_capture_post_processor(quorin::rtc_glue::CapturePostProcessorWrapper(recorder_box(first, released)));
  EXPECT_TRUE(path->run_post_processor(mono, 480, 48000, witness));
  EXPECT_EQ(first->calls, (std::vector<std::string>{"witness 9", "process 480@48000"}));
  EXPECT_EQ(mono[0], 0.5f);

  first->fail_process = true;
  EXPECT_TRUE(path->run_post_processor(mono, 480, 48000, witness));
  EXPECT_TRUE(path->run_post_processor(mono, 480, 48000, witness));
  EXPECT_EQ(first->calls.size(), 4u);  // disabled after the failing call

  Recorder* second = nullptr;
  path->set_capture_post_processor(quorin::rtc_glue::CapturePostProcessorWrapper(recorder_box(second, released)));
  EXPECT_EQ(released, 1);
  EXPECT_TRUE(path->run_post_processor(mono, 160, 16000, witness));
  EXPECT_EQ(second->calls.back(), "process 160@16000");
  path->clear_capture_post_processor();
  EXPECT_EQ(released, 2);
  path->clear_capture_post_processor();
  EXPECT_EQ(released, 2);
  EXPECT_FALSE(path->run_post_processor(mono, 480, 48000, witness));
}

TEST_F(AudioPathTest, InstanceIdsCountFromOne) {
  EXPECT_EQ(path->next_instance_id(), 1u);
  EXPECT_EQ(path->next_instance_id(), 2u);
}

TEST_F(AudioPathTest, BridgedControlsReachTheProcessWidePath) {
  quorin::rtc_bridge::audio_track::ffi::set_playout_gain(2.5f);
  EXPECT_EQ(AudioPath::process().playout_gain(), 2.5f);
  quorin::rtc_bridge::audio_track::ffi::set_playout_gain(1.0f);
  EXPECT_TRUE(quorin::rtc_bridge::audio_track::ffi::submit_processing_request(3, 1, probe.get()));
  EXPECT_EQ(AudioPath::process().current_request()->bits, 3u);
  EXPECT_TRUE(quorin::rtc_bridge::audio_track::ffi::set_active_audio_processing(false, false, 0, nullptr));
  float out[4];
  EXPECT_EQ(quorin::rtc_bridge::audio_track::ffi::pop_tap_frame(true, out, 4).samples, 0u);
}

}  // namespace
