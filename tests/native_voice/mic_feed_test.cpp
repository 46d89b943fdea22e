// The test-tone feed: the tone, its pulses and onsets, and the 10 ms pacing of the feed task.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "src/native_voice/mic_feed.h"
#include "src/native_voice/session_clock.h"
#include "tests/native_voice/fake_platform.h"
#include "tests/support/log_capture.h"

namespace {

using namespace voice_test;
using Frame = std::array<std::int16_t, tone_frame>;

// Samples are widened to int before the absolute value is taken, so even -32768 yields its true
// magnitude 32768.
int peak(const Frame& f) {
  int p = 0;
  for (auto s : f) p = std::max(p, std::abs(static_cast<int>(s)));
  return p;
}

TEST(ToneFeed, PulsePeriods) {
  EXPECT_FALSE(pulse_period_of(std::nullopt));
  // The period is the milliseconds divided by the 10 ms tick, rounded down, and never under 10
  // ticks: 255 gives 25, while 50 and 109 both give 10. Zero still asks for pulses; only nullopt
  // means a continuous tone.
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> cases{{0, 10},   {50, 10},  {109, 10},
                                                                   {110, 11}, {255, 25}, {1000, 100}};
  for (auto [ms, ticks] : cases) EXPECT_EQ(pulse_period_of(ms), ticks) << ms << " ms";
}

TEST(ToneFeed, AContinuousToneStaysOnItsSine) {
  ToneGenerator tone(440.0F, std::nullopt);
  Frame frame;
  int worst = 0, top = 0;
  for (int f = 0; f < 50; ++f) {
    EXPECT_FALSE(tone.next(frame));
    top = std::max(top, peak(frame));
    for (std::size_t i = 0; i < frame.size(); ++i) {
      // The sample index counts over all frames, not within one. At 440 Hz a 10 ms frame holds 4.4
      // cycles, so a generator that restarted its phase per frame would soon leave this reference
      // sine.
      const double t = static_cast<double>(f * tone_frame + i) / tone_rate;
      const double want = std::sin(2 * M_PI * 440 * t) * 8000;
      worst = std::max(worst, static_cast<int>(std::abs(want - frame[i])));
    }
  }
  EXPECT_LE(top, 8000);
  EXPECT_GE(top, 7990);
  EXPECT_LE(worst, 8) << "across frame boundaries the phase runs on";

  ToneGenerator silent(0.0F, std::nullopt);
  silent.next(frame);
  EXPECT_EQ(peak(frame), 0) << "0 Hz: frames of zeros";
}

TEST(ToneFeed, PulsesOfFiftyMillisecondsFromPhaseZero) {
  ToneGenerator tone(1000.0F, pulse_period_of(0));
  Frame frame;
  for (int tick = 0; tick < 30; ++tick) {
    const bool onset = tone.next(frame);
    EXPECT_EQ(onset, tick % 10 == 0) << tick;
    // With a period of 10 ticks, ticks 0-4, 10-14 and 20-24 sound and the five after each group
    // are silent.
    EXPECT_EQ(peak(frame) > 0, tick % 10 < 5) << tick;
    if (onset) {
      EXPECT_EQ(frame[0], 0) << "every pulse starts at phase 0";
      // One sample at 1000 Hz is 1/48 of a cycle: sin(7.5°) * 8000 is about 1044.2, truncated to
      // 1044. The float arithmetic matters because the comparison is exact.
      EXPECT_EQ(frame[1], static_cast<std::int16_t>(std::sin(1000.0F * 6.2831855F / 48000.0F) * 8000.0F));
    }
  }
}

// The feed runs on its own thread while the test thread moves the virtual clock, which is why the
// counters both sides touch are atomic.
class ToneFeedTask : public testing::Test {
 protected:
  void SetUp() override { session_clock::use_virtual(); }
  void TearDown() override {
    // Stopping comes first because run() may still be waiting on the feed, and the join would then
    // hang. The real clock returns only once no thread can read the virtual one.
    io.stop();
    if (runner.joinable()) runner.join();
    session_clock::use_real();
  }
  // `refuse_from` is the number of frames accepted before the refusal. The refused frame is
  // counted too, so 11 leaves `delivered` at 12.
  void start(std::optional<std::uint64_t> pulse_period, std::size_t refuse_from = SIZE_MAX) {
    boost::asio::co_spawn(
        io,
        feed_audio_source(440.0F, pulse_period,
                          [this, refuse_from](std::span<const std::int16_t> frame) -> std::expected<void, std::string> {
                            EXPECT_EQ(frame.size(), tone_frame);
                            if (++delivered > refuse_from) return std::unexpected("queue full");
                            return {};
                          }),
        [this](std::exception_ptr) { ended = true; });
    // The coroutine is spawned before this thread starts; run() on a context without work would
    // return at once.
    runner = std::thread([this] { io.run(); });
  }
  // Delivered frames once the task has caught up with the clock.
  std::size_t after(Duration step) {
    session_clock::advance(step);
    // This sleep is real time, giving the runner thread a chance to act on the virtual step.
    std::this_thread::sleep_for(20ms);
    return delivered.load();
  }

  boost::asio::io_context io;
  std::thread runner;
  std::atomic<std::size_t> delivered{0};
  std::atomic<bool> ended{false};
};

TEST_F(ToneFeedTask, OneFrameATickAndALateTickDelaysTheGrid) {
  start(std::nullopt);
  ASSERT_TRUE(eventually([&] { return delivered == 1; })) << "the first tick is due at once";
  EXPECT_EQ(after(10ms), 2U);
  EXPECT_EQ(after(4ms), 2U);
  EXPECT_EQ(after(6ms), 3U);
  // Virtual time goes from 20 to 55 ms, past the ticks due at 30, 40 and 50, yet one frame comes.
  // The next is due at 65: on the old grid the tick at 60 would already have fired by 64.
  EXPECT_EQ(after(35ms), 4U) << "a stalled runtime gets one frame, not a burst";
  EXPECT_EQ(after(9ms), 4U) << "the next is due 10 ms after the late one fired";
  EXPECT_EQ(after(1ms), 5U);
}

TEST_F(ToneFeedTask, ARefusedFrameEndsTheFeedAndOnsetsAreLogged) {
  quorin::testing::LogCapture log("app_lib::native_voice");
  auto logger = quorin::log::to("app_lib::native_voice");
  const auto level = logger->level();
  logger->set_level(spdlog::level::info);
  start(pulse_period_of(0), 11);
  for (int i = 0; i < 20; ++i) after(10ms);
  // Waiting for the end of the coroutine makes the frame count and the captured lines final before
  // they are read.
  EXPECT_TRUE(eventually([&] { return ended.load(); }));
  EXPECT_EQ(delivered.load(), 12U) << "nothing after the refused frame";
  logger->set_level(level);
  const auto lines = log.lines();
  std::size_t onsets = 0;
  for (const auto& line : lines) {
    if (!line.starts_with("tone-pulse onset_unix_us=")) continue;
    ++onsets;
    const auto us = std::stoull(line.substr(std::string("tone-pulse onset_unix_us=").size()));
    const auto now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    EXPECT_LE(us, static_cast<unsigned long long>(now));
    // Onsets carry wall-clock time although the pacing is virtual, so only a 60 s window can be
    // checked. Adding to `us` avoids an unsigned subtraction that could wrap.
    EXPECT_GT(us + 60'000'000ULL, static_cast<unsigned long long>(now));
  }
  EXPECT_EQ(onsets, 2U) << "ticks 0 and 10 start pulses; the refused tick 11 is none";
}

}  // namespace
