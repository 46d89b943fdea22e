// The playout mixer's gain ramp and soft limit, and the watch on whether playout carries sound.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api/make_ref_counted.h"
#include "rtc_glue/src/audio_path.h"
#include "rtc_glue/src/gain_mixer.h"

namespace {

// Stands in for libwebrtc's mix: one 10 ms frame of a constant, or a muted frame.
class ConstantMixer : public webrtc::AudioMixer {
 public:
  bool AddSource(Source*) override { return true; }
  void RemoveSource(Source*) override {}
  void Mix(size_t channels, webrtc::AudioFrame* frame) override {
    frame->UpdateFrame(0, nullptr, 480, 48000, webrtc::AudioFrame::kNormalSpeech, webrtc::AudioFrame::kVadUnknown,
                       channels);
    if (muted) return;
    std::fill_n(frame->mutable_data(), 480 * channels, value);
  }
  int16_t value = 0;
  bool muted = false;
};

class GainMixerTest : public ::testing::Test {
 protected:
  int16_t mix_once(int16_t value, size_t index = 479) {
    inner->value = value;
    mixer->Mix(2, &frame);
    return frame.data()[index * 2];
  }

  std::unique_ptr<quorin::rtc_glue::AudioPath> path = std::make_unique<quorin::rtc_glue::AudioPath>();
  rtc::scoped_refptr<ConstantMixer> inner = rtc::make_ref_counted<ConstantMixer>();
  std::shared_ptr<quorin::rtc_glue::RenderActivity> activity =
      std::make_shared<quorin::rtc_glue::RenderActivity>(nullptr);
  rtc::scoped_refptr<quorin::rtc_glue::GainMixer> mixer =
      rtc::make_ref_counted<quorin::rtc_glue::GainMixer>(inner, activity, *path);
  webrtc::AudioFrame frame;
};

TEST_F(GainMixerTest, AGainChangeRampsOverOneFrameUnderTheSoftLimit) {
  EXPECT_EQ(mix_once(32767), 32767);  // gain 1: untouched
  path->set_playout_gain(2.0f);
  // 0.25 full scale rises along the ramp to 0.5, which is not yet limited.
  EXPECT_EQ(mix_once(8192, 0), std::lround(0.25 * (1 + 1.0 / 480) * 32767));
  EXPECT_EQ(frame.data()[479 * 2], std::lround(0.5 * 32767));
  EXPECT_EQ(frame.data()[239 * 2 + 1], std::lround(0.25 * (1 + 240.0 / 480) * 32767));
  // Steady at 2: half scale comes out at 0.5 + 0.45 tanh(1.111), about 0.862.
  EXPECT_EQ(mix_once(16384), std::lround((0.5 + 0.45 * std::tanh(0.5 / 0.45)) * 32767));
  EXPECT_NEAR(frame.data()[0] / 32767.0, 0.862, 0.001);
  // However loud, never above 0.95 of full scale.
  path->set_playout_gain(10.0f);
  mix_once(-32768);
  EXPECT_GE(mix_once(-32768), -std::lround(0.95 * 32767));
  EXPECT_LE(mix_once(32767), std::lround(0.95 * 32767));
  inner->muted = true;
  mixer->Mix(2, &frame);
  EXPECT_TRUE(frame.muted());
}

TEST_F(GainMixerTest, PlayoutIsActiveFromTheFirstLoudWindowUntil310MillisecondsOfQuiet) {
  EXPECT_FALSE(activity->active());
  mix_once(30);  // below -50 dBFS
  EXPECT_FALSE(activity->active());
  mix_once(200);
  EXPECT_TRUE(activity->active());
  inner->muted = true;
  for (int window = 1; window <= 30; ++window) {
    mixer->Mix(2, &frame);
    EXPECT_TRUE(activity->active()) << window;
  }
  mixer->Mix(2, &frame);
  EXPECT_FALSE(activity->active());

  webrtc::AudioFrame odd;
  odd.UpdateFrame(0, nullptr, 10, 500000, webrtc::AudioFrame::kNormalSpeech, webrtc::AudioFrame::kVadUnknown, 1);
  activity->update(odd);
  EXPECT_TRUE(activity->active());  // a rate it cannot judge counts as sound
}

}  // namespace
