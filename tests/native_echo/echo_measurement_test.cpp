#include "src/native_echo/echo_measurement.h"

#include <gtest/gtest.h>

#include "tests/native_echo/scripted_audio_path.h"

namespace {

using quorin::native_echo::EchoMeasurement;
using quorin::native_echo::Role;

EchoMeasurement::PopTap pop_from(quorin_test::ScriptedAudioPath& path) {
  return [&](bool render, std::span<float> buffer) { return path.pop_tap(render, buffer); };
}

TEST(EchoMeasurement, BlocksPerRateAndMismatchedRatesAreNeverPaired) {
  struct Case {
    std::uint32_t capture_rate, render_rate, block;
    bool paired;
  };
  for (const auto& c : {Case{48000, 48000, 12, true}, Case{16000, 16000, 4, true}, Case{44100, 44100, 11, true},
                        Case{44100, 48000, 11, false}}) {
    quorin_test::ScriptedAudioPath path;
    quorin_test::EchoRoom room{path.shared, c.render_rate, c.capture_rate};
    EchoMeasurement measurement;
    for (int tick = 0; tick < 10; ++tick) {
      room.frames(10);
      measurement.measure(Role::Watch, pop_from(path));
    }
    EXPECT_EQ(measurement.capture.block, c.block) << c.capture_rate;
    EXPECT_EQ(measurement.pairs_fed > 0, c.paired) << c.capture_rate << "/" << c.render_rate;
    EXPECT_EQ(measurement.capture_frames, 100u);
    EXPECT_LE(measurement.capture.samples.size(), 8192u);
  }
}

TEST(EchoMeasurement, AGapOfMoreThanSixtyMillisecondsResetsAStream) {
  quorin_test::ScriptedAudioPath path;
  quorin_test::EchoRoom room{path.shared};
  EchoMeasurement measurement;
  room.frames(60);
  measurement.measure(Role::Watch, pop_from(path));
  EXPECT_EQ(measurement.capture.frames, 60u);
  room.now_ns += 70'000'000;
  room.frames(1);
  measurement.measure(Role::Watch, pop_from(path));
  EXPECT_EQ(measurement.capture.frames, 1u);
  EXPECT_EQ(measurement.render.frames, 1u);
}

TEST(EchoMeasurement, ALaterCaptureStreamPairsWithLaterRenderSamples) {
  quorin_test::ScriptedAudioPath path;
  quorin_test::EchoRoom room{path.shared};
  room.frames(5);
  path.shared->taps[0].clear();  // the capture starts 50 ms after the render
  room.frames(60);
  EchoMeasurement measurement;
  measurement.measure(Role::Watch, pop_from(path));
  EXPECT_GT(measurement.pairs_fed, 0u);
  // Capture sample 0 met the render sample 50 ms (200 decimated samples) in.
  EXPECT_GE(measurement.render.base, 200u);
}

TEST(EchoMeasurement, EchoLabel) {
  EXPECT_EQ(quorin::native_echo::echo_label(std::nullopt), "");
  EXPECT_EQ(quorin::native_echo::echo_label(-20.04), ", эхо -20.0 дБ");
}

}  // namespace
