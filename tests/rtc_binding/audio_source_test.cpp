// The self-fed audio source: refusals at creation, the capture errors, queued chunks.
#include <gtest/gtest.h>

#include <vector>

#include "rtc_binding/audio_source.h"

namespace {

namespace source_ops = quorin::rtc_binding::audio_source;

// A queue length of 15 ms throws FatalError, while a bad channel count or sample rate comes back
// as an error value with its message. The accepted lengths here are 0 and 100 ms.
TEST(AudioSource, CreationChecksItsArguments) {
  EXPECT_THROW(source_ops::new_audio_track_source({}, 48000, 1, 15), quorin::rtc_binding::native::FatalError);
  auto no_channels = source_ops::new_audio_track_source({}, 48000, 0, 100);
  ASSERT_FALSE(no_channels);
  EXPECT_EQ(no_channels.error().message, "unsupported channel count 0");
  auto odd_rate = source_ops::new_audio_track_source({}, 22050, 1, 0);
  ASSERT_FALSE(odd_rate);
  EXPECT_EQ(odd_rate.error().message, "unsupported sample rate 22050");
  EXPECT_FALSE(source_ops::new_audio_track_source({}, 0, 1, 0));
  auto queued = source_ops::new_audio_track_source({}, 48000, 1, 100);
  ASSERT_TRUE(queued);
  // The queue is sized in samples from the rate and the length in milliseconds: 48000 * 100 / 1000
  // = 4800. A length of 0 gives an empty queue, which selects direct capture.
  EXPECT_EQ(queued->queue_size_samples, 4800u);
  EXPECT_EQ(source_ops::new_audio_track_source({}, 48000, 2, 0)->queue_size_samples, 0u);
}

TEST(AudioSource, DirectCaptureWantsTenMillisecondFrames) {
  auto stereo = *source_ops::new_audio_track_source({}, 48000, 2, 0);
  auto at_44k = *source_ops::new_audio_track_source({}, 44100, 1, 0);
  struct Case {
    const quorin::rtc_binding::AudioSource* source;
    size_t samples;
    uint32_t rate;
    uint32_t channels;
    std::string error;  // empty: accepted
  };
  // The samples field counts both channels together, so 960 stereo samples are 480 per channel, or
  // 10 ms at 48 kHz, and 1920 are 960. At 44.1 kHz the same 10 ms is 441 samples. The fourth row
  // also has the wrong length for its rate, yet the mismatch with the source is what gets
  // reported.
  const Case cases[] = {
      {&stereo, 960, 48000, 2, ""},
      {&stereo, 961, 48000, 2, "frame.data length not divisible by channel count"},
      {&stereo, 1920, 48000, 2, "direct capture requires 10ms frames: got 960 frames, expected 480"},
      {&stereo, 960, 44100, 2, "sample_rate and num_channels don't match"},
      {&stereo, 961, 48000, 1, "sample_rate and num_channels don't match"},
      {&at_44k, 441, 44100, 1, ""},
      {&at_44k, 480, 44100, 1, "direct capture requires 10ms frames: got 480 frames, expected 441"},
  };
  for (const auto& c : cases) {
    const std::vector<int16_t> data(c.samples, 100);
    const auto result = source_ops::capture_frame(*c.source, {data, c.rate, c.channels, 0});
    if (c.error.empty()) {
      EXPECT_TRUE(result) << c.samples;
    } else {
      ASSERT_FALSE(result) << c.samples;
      EXPECT_EQ(result.error().message, c.error);
    }
  }
}

TEST(AudioSource, QueuedCaptureTakesLongFramesInChunks) {
  auto source = *source_ops::new_audio_track_source({}, 48000, 1, 100);
  // An empty frame succeeds on a queued source.
  EXPECT_TRUE(source_ops::capture_frame(source, {{}, 48000, 1, 0}));
  // Three queues' worth: cut into chunks of the queue length, each waited for.
  const std::vector<int16_t> long_frame(3 * 4800, 5);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(source_ops::capture_frame(source, {long_frame, 48000, 1, 0}));
  // The 14400 samples last 300 ms. The bound of 50 ms is far below that, so it tolerates timing
  // differences but still fails if the call returns without waiting.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));
}

}  // namespace
