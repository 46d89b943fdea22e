// The device-less audio device: its pull pace while playing, silence while not, and its answers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "api/make_ref_counted.h"
#include "api/task_queue/default_task_queue_factory.h"
#include "rtc_glue/src/synthetic_audio_device.h"

namespace {

using namespace std::chrono_literals;

// Each test registers a counting transport with the device and reads its counters around real
// sleeps, so the number of pulls shows when the device is asking for audio. Pulls arrive while the
// test thread sleeps, which is why the counters are atomic and why malformed pulls are counted
// here and asserted later.
class CountingTransport final : public webrtc::AudioTransport {
 public:
  int32_t RecordedDataIsAvailable(const void*, size_t, size_t, size_t, uint32_t, uint32_t, int32_t, uint32_t, bool,
                                  uint32_t&) override {
    return 0;
  }
  int32_t NeedMorePlayData(size_t samples, size_t bytes_per_sample, size_t channels, uint32_t rate, void*,
                           size_t& samples_out, int64_t* elapsed_ms, int64_t* ntp_ms) override {
    // 480 samples at 48000 Hz is 10 ms of audio, and 4 bytes per sample covers both 16-bit
    // channels. The out parameters must arrive preset to 0 and -1.
    if (samples != 480 || bytes_per_sample != 4 || channels != 2 || rate != 48000 || samples_out != 0 ||
        *elapsed_ms != -1 || *ntp_ms != -1) {
      ++malformed;
    }
    ++pulls;
    return 0;
  }
  void PullRenderData(int, int, size_t, size_t, void*, int64_t*, int64_t*) override {}

  std::atomic<int> pulls{0};
  std::atomic<int> malformed{0};
};

class SyntheticAudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { device->RegisterAudioCallback(&transport); }

  std::unique_ptr<webrtc::TaskQueueFactory> queues = webrtc::CreateDefaultTaskQueueFactory();
  // Declared before the device, so it is destroyed after it; the device is handed plain pointers
  // to this and to the queue factory.
  CountingTransport transport;
  rtc::scoped_refptr<quorin::rtc_glue::SyntheticAudioDevice> device =
      rtc::make_ref_counted<quorin::rtc_glue::SyntheticAudioDevice>(queues.get());
};

TEST_F(SyntheticAudioDeviceTest, PullsAboutAHundredTimesASecondOnlyWhilePlaying) {
  ASSERT_EQ(device->Init(), 0);
  EXPECT_EQ(device->Init(), 0);
  EXPECT_TRUE(device->Initialized());
  std::this_thread::sleep_for(250ms);
  EXPECT_EQ(transport.pulls.load(), 0);

  ASSERT_EQ(device->StartPlayout(), 0);
  EXPECT_TRUE(device->Playing());
  EXPECT_FALSE(device->PlayoutIsInitialized());
  // The loop wakes within 100 ms and then keeps a 10 ms pace.
  std::this_thread::sleep_for(100ms);
  // Counting starts after the wake-up delay, so that delay does not shorten the measured second.
  const int before = transport.pulls.load();
  std::this_thread::sleep_for(1s);
  const int in_a_second = transport.pulls.load() - before;
  // A 10 ms pace gives about 100 pulls; the lower bound leaves room for a busy machine.
  EXPECT_GE(in_a_second, 70);
  EXPECT_LE(in_a_second, 110);
  EXPECT_EQ(transport.malformed.load(), 0);

  device->StopPlayout();
  // Lets a pull already under way finish before the baseline is read.
  std::this_thread::sleep_for(30ms);
  const int stopped = transport.pulls.load();
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(transport.pulls.load(), stopped);
}

TEST_F(SyntheticAudioDeviceTest, TerminateEndsTheLoopButRemembersPlayout) {
  device->StartPlayout();  // before Init: taken up once the loop runs
  ASSERT_EQ(device->Init(), 0);
  std::this_thread::sleep_for(100ms);
  EXPECT_GT(transport.pulls.load(), 0);
  EXPECT_EQ(device->Terminate(), 0);
  // Read without a settling sleep: no pull may arrive once Terminate has returned.
  const int ended = transport.pulls.load();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(transport.pulls.load(), ended);
  EXPECT_FALSE(device->Initialized());
  EXPECT_TRUE(device->Playing());
  // A fresh loop after a new Init.
  ASSERT_EQ(device->Init(), 0);
  std::this_thread::sleep_for(100ms);
  EXPECT_GT(transport.pulls.load(), ended);
}

TEST_F(SyntheticAudioDeviceTest, AnswersAsADummyStereoDeviceThatNeverRecords) {
  // Starts at another value, so the check shows that the call wrote its answer.
  webrtc::AudioDeviceModule::AudioLayer layer = webrtc::AudioDeviceModule::kPlatformDefaultAudio;
  device->ActiveAudioLayer(&layer);
  EXPECT_EQ(layer, webrtc::AudioDeviceModule::kDummyAudio);
  bool stereo = false;
  device->StereoPlayoutIsAvailable(&stereo);
  EXPECT_TRUE(stereo);
  // Reset so the next answer cannot be left over from the previous call.
  stereo = false;
  device->StereoRecording(&stereo);
  EXPECT_TRUE(stereo);
  // Starting reports success, yet recording stays off.
  EXPECT_EQ(device->StartRecording(), 0);
  EXPECT_FALSE(device->Recording());
  EXPECT_FALSE(device->Initialized());
  EXPECT_FALSE(device->BuiltInAECIsAvailable());
  EXPECT_EQ(device->GetPlayoutUnderrunCount(), -1);
}

}  // namespace
