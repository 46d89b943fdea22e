#include "scripted_fixture.h"
#include "tests/support/log_capture.h"

namespace quorin::screen_encoder::testing {
namespace {

namespace p = h264::property;

class Drive : public VirtualClock {
 protected:
  std::shared_ptr<h264::Script> first = script("first");
  std::shared_ptr<h264::Script> second = script("second");
  void use_two() {
    device = std::make_shared<SequenceAdapter>(
        std::vector<std::shared_ptr<h264::Adapter>>{adapter_of({first}), adapter_of({second})});
  }
};

TEST_F(Drive, FirstFailingCreationEndsTheCaptureWithoutAPreparation) {
  first->synchronous = true;
  use_two();
  make_control(30);
  auto done = drive_frame(1920, 1080);
  EXPECT_EQ(done.error(), "ни один кодировщик не поднялся — first: не асинхронный — аппаратным такой не бывает");
  EXPECT_FALSE(control->job);
  EXPECT_FALSE(control->active);
}

TEST_F(Drive, RefusalsBackOffThirtyThenSixtySecondsAndStopCountingAtSix) {
  use_two();
  make_control(30);
  ASSERT_TRUE(drive_frame(1920, 1080));
  ASSERT_TRUE(control->active);
  const LadderStep step{1280, 720, 30};
  const std::int64_t expected[] = {30, 60, 60, 60, 60, 60, 60};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    control->ladder_index = 1;
    reject_transition(*control, step, "проба");
    const Backoff& entry = control->backoff.at(key_of(step));
    EXPECT_EQ(entry.refusals, std::min<std::uint32_t>(static_cast<std::uint32_t>(i) + 1, 6));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(entry.until - clock::now()).count(), expected[i]);
    EXPECT_EQ(control->ladder_index, 0u);  // back on the running step
  }
}

TEST_F(Drive, ProbeOverItsLimitIsRefusedAndTheOldEncoderGoesOn) {
  first->no_idr = true;
  first->units = {h264::scripted_key_unit()};  // the first probe's key unit
  second->no_output = true;
  use_two();
  make_control(30);
  ASSERT_TRUE(drive_frame(1920, 1080));
  EncoderPipeline* running = control->active.get();
  running->idr_requested_at = clock::now();
  control->ladder_index = 1;             // as a step down would
  ASSERT_TRUE(drive_frame(1920, 1080));  // starts the preparation
  settle_preparation();
  ASSERT_TRUE(control->slot.prepared);
  ASSERT_TRUE(running->idr_requested_at);
  const auto requested = *running->idr_requested_at;
  const auto before = clock::now();
  ::quorin::testing::LogCapture log("app_lib::screen_encoder");
  ASSERT_TRUE(drive_frame(1280, 720));
  EXPECT_NE(log.all().find("[показ·кодер] отказ перехода 1280×720@30: проба кодировщика превысила 250 мс; "
                           "старый поток сохранён"),
            std::string::npos);
  EXPECT_EQ(control->active.get(), running);
  EXPECT_FALSE(control->slot.prepared);
  EXPECT_EQ(control->ladder_index, 0u);
  const Backoff& entry = control->backoff.at(key_of({1280, 720, 30}));
  EXPECT_EQ(entry.refusals, 1u);
  // The lost probe time does not count against the pending request's limit.
  EXPECT_EQ(*running->idr_requested_at - requested, clock::now() - before);
  EXPECT_GE(clock::now() - before, 250ms);
}

TEST_F(Drive, TargetChangedDuringPreparationDropsTheFinishedPipeline) {
  use_two();
  make_control(30);
  ASSERT_TRUE(drive_frame(1920, 1080));
  control->ladder_index = 1;
  start_prepare_thread(*control, device);
  ASSERT_TRUE(control->slot.in_flight);
  EXPECT_EQ(control->slot.requested, (LadderStep{1280, 720, 30}));
  control->ladder_index = 2;
  settle_preparation();
  EXPECT_FALSE(control->slot.prepared);
  start_prepare_thread(*control, device);
  EXPECT_EQ(control->slot.requested, (LadderStep{960, 540, 30}));
  settle_preparation();
  ASSERT_TRUE(control->slot.prepared);
  EXPECT_EQ(control->slot.ready_for, (LadderStep{960, 540, 30}));
  auto answered = configure_source(*control, 1920, 1080, 1920, 30);
  ASSERT_TRUE(answered);
  EXPECT_EQ(*answered, (LadderStep{960, 540, 30}));
  EXPECT_TRUE(transition_ready(*control, device, 960, 540, 30));
}

TEST_F(Drive, ACrashingPreparationIsARefusal) {
  second->crash_on_activation = true;
  use_two();
  make_control(30);
  ASSERT_TRUE(drive_frame(1920, 1080));
  control->ladder_index = 1;
  ::quorin::testing::LogCapture log("app_lib::screen_encoder");
  start_prepare_thread(*control, device);
  settle_preparation();
  EXPECT_NE(log.all().find("отказ перехода 1280×720@30: поток подготовки кодера аварийно завершился"),
            std::string::npos);
  EXPECT_EQ(control->backoff.at(key_of({1280, 720, 30})).refusals, 1u);
  EXPECT_EQ(control->ladder_index, 0u);
  EXPECT_TRUE(control->active);
}

TEST_F(Drive, StopFlagAbandonsAStalledPreparationWithoutWaiting) {
  second->activation_stall = 10s;
  use_two();
  make_control(30);
  ASSERT_TRUE(drive_frame(1920, 1080));
  control->ladder_index = 1;
  start_prepare_thread(*control, device);
  ASSERT_TRUE(control->job);
  const auto channel = control->job->channel;
  clock::sleep_for(100ms);  // the thread is inside the stalled activation
  const auto before = clock::now();
  stop->store(true);
  poll_prepare_thread(*control);
  control.reset();
  EXPECT_EQ(clock::now(), before);
  EXPECT_FALSE(channel->finished.load());
  // Left alone, the thread ends by itself and its result goes nowhere.
  for (int i = 0; i < 200 && !channel->finished.load(); ++i) clock::sleep_for(100ms);
  EXPECT_TRUE(channel->finished.load());
}

TEST_F(Drive, LowCaptureRateRaisesTheMeanBitrate) {
  use_two();
  make_control(30);
  // 12 frames a second (every 84 ms, so exactly 12 fall within any second).
  const auto end = clock::now() + 1500ms;
  while (clock::now() < end) {
    ASSERT_TRUE(drive_frame(1920, 1080));
    clock::sleep_for(84ms);
  }
  EXPECT_DOUBLE_EQ(control->bitrate_factor, 2.5);
  EXPECT_EQ(control->active->encoder->params.bitrate, 5'000'000u);
  EXPECT_EQ(control->active->encoder->vbv_bits, 100'000u);
  EXPECT_GE(count_calls(*first, "set " + std::string(p::kMeanBitRate) + "=5000000"), 1u);
}

TEST(EffectiveBitrate, EmptyAndBurstyFrameTimes) {
  clock::use_virtual();
  {
    clock::Participant self;
    self.enter();
    auto sink = std::make_shared<RecordingSink>();
    auto control = new_control(sink, 30, {});
    EXPECT_EQ(effective_bitrate(*control, 30, clock::now()), 2'000'000u);
    EXPECT_EQ(control->bitrate_factor, 1.0);
    // A quiet second, then 6 frames within 100 ms: measured 60 a second, above the rate.
    const auto now = clock::now();
    for (int i = 0; i < 6; ++i) control->frame_times.push_back(now - std::chrono::milliseconds(10 * i));
    EXPECT_EQ(effective_bitrate(*control, 30, now), 2'000'000u);
    EXPECT_EQ(control->bitrate_factor, 1.0);
  }
  clock::use_real();
}

TEST_F(Drive, StillScreenIsResubmittedAtTheFrameRate) {
  use_two();
  make_control(60);
  ASSERT_TRUE(drive_frame(1920, 1080));
  const std::size_t before = first->input_times.size();
  const auto end = clock::now() + 200ms;
  while (clock::now() < end) {
    ASSERT_TRUE(idle_tick(*control, clock::wall_us()));
    clock::sleep_for(1ms);
  }
  std::vector<std::int64_t> times(first->input_times.begin() + static_cast<std::ptrdiff_t>(before),
                                  first->input_times.end());
  ASSERT_GE(times.size(), 10u);
  for (std::size_t i = 1; i < times.size(); ++i) {
    const std::int64_t gap_us = (times[i] - times[i - 1]) / 10;
    EXPECT_GE(gap_us, 16'666);
    EXPECT_LE(gap_us, 17'666);
  }
}

TEST_F(Drive, UnansweredKeyFrameRequestEndsTheCaptureAfterTwoSeconds) {
  first->no_idr = true;
  first->units = {h264::scripted_key_unit()};  // the probe's key unit
  use_two();
  make_control(30);
  ASSERT_TRUE(drive_frame(1920, 1080));
  sink->next.keyframe_requested = true;
  Outcome done;
  const auto end = clock::now() + 3s;
  while (done && clock::now() < end) {
    done = drive_frame(1920, 1080);
    clock::sleep_for(33ms);
  }
  EXPECT_EQ(done.error(), kNoIdr);
}

class Ladder : public Drive {
 protected:
  // Frames of the size at `fps`, each coming out as `bytes`.
  void run(std::uint32_t w, std::uint32_t h, std::uint32_t fps, std::size_t bytes, clock::Duration span) {
    run_frames(w, h, fps, span, [&] {
      std::lock_guard lock(first->mutex);
      first->units.push_back(delta_of(bytes));
    });
  }
};

TEST_F(Ladder, OvershootStepsDownAfterItsHoldAndBacksTheStepOff) {
  use_two();
  make_control(30);
  first->units = {h264::scripted_key_unit()};
  // 2,700,000 bit/s against a 2,000,000 target: 11,250 bytes at 30 frames a second.
  run(1920, 1080, 30, 11'250, 6s);
  EXPECT_EQ(control->ladder_index, 0u);
  ::quorin::testing::LogCapture log("app_lib::screen_encoder");
  run(1920, 1080, 30, 11'250, 600ms);
  EXPECT_EQ(control->ladder_index, 1u);
  const std::string text = log.all();
  const auto line = text.find("[показ·кодер] адаптация источника: ступень 1, выход 2");
  ASSERT_NE(line, std::string::npos) << text;
  EXPECT_NE(text.find(", цель 2000000", line), std::string::npos);
  const Backoff& left = control->backoff.at(key_of({1920, 1080, 30}));
  EXPECT_EQ(left.refusals, 1u);
  EXPECT_GT(left.until - clock::now(), 29s);
  EXPECT_EQ(control->left_at.at(key_of({1920, 1080, 30})), 2'000'000u);
  EXPECT_EQ(current_target(*control), (LadderStep{1280, 720, 30}));
}

TEST_F(Ladder, ViewerCeilingGoesStraightToTheStepItAffords) {
  use_two();
  sink->start = 1'500'000;
  sink->next.ceiling_active = true;
  make_control(60);
  first->units = {h264::scripted_key_unit()};
  // 1,300,000 bit/s at 60 frames a second.
  run(1920, 1080, 60, 2'708, 2400ms);
  EXPECT_EQ(control->ladder_index, 0u);
  run(1920, 1080, 60, 2'708, 300ms);
  EXPECT_EQ(control->ladder_index, 2u);
  EXPECT_EQ(control->ladder[2], (LadderStep{960, 540, 60}));
  EXPECT_EQ(control->left_at.at(key_of({1920, 1080, 60})), 1'500'000u);
  EXPECT_EQ(control->left_at.at(key_of({1280, 720, 60})), 1'500'000u);
}

TEST_F(Ladder, RecoveryNeedsFiveSecondsOfWindowAndOfCondition) {
  use_two();
  make_control(30);
  control->ladder_index = 1;
  control->left_at[key_of({1920, 1080, 30})] = 1'000'000;
  first->units = {h264::scripted_key_unit()};
  run(1280, 720, 30, 2'000, 5900ms);
  EXPECT_EQ(control->ladder_index, 1u);
  run(1280, 720, 30, 2'000, 300ms);
  EXPECT_EQ(control->ladder_index, 0u);
}

TEST_F(Ladder, RecoveryDoesNotGoUpIntoABackedOffStep) {
  use_two();
  make_control(30);
  control->ladder_index = 1;
  first->units = {h264::scripted_key_unit()};
  run(1280, 720, 30, 2'000, 100ms);
  record_refusal(*control, {1920, 1080, 30});
  run(1280, 720, 30, 2'000, 7s);
  EXPECT_EQ(control->ladder_index, 1u);
}

TEST_F(Ladder, TimestampsStayContinuousAcrossASwap) {
  use_two();
  make_control(30);
  first->units = {h264::scripted_key_unit()};
  second->units = {h264::scripted_key_unit()};
  run(1920, 1080, 30, 1'000, 1s);
  control->ladder_index = 1;
  ASSERT_TRUE(drive_frame(1920, 1080));
  settle_preparation();
  ASSERT_TRUE(control->slot.prepared);
  const std::size_t delivered = sink->units.size();
  const std::int64_t last = sink->units.back().timestamp_us;
  // The new encoder's clock is behind: its frame carries an earlier time.
  const Bytes frame = frame_bytes(1280, 720);
  ASSERT_TRUE(drive(*control, device, Nv12Frame{frame, 1280, 720}, 5));
  ASSERT_EQ(control->active->encoder->params.width, 1280u);
  ASSERT_GT(sink->units.size(), delivered);
  const AccessUnit& next = sink->units[delivered];
  EXPECT_TRUE(next.key);
  EXPECT_EQ(next.timestamp_us, last + 33'333);
  EXPECT_EQ(sink->sizes.back(), (LadderStep{1280, 720, 0}));
}

}  // namespace
}  // namespace quorin::screen_encoder::testing
