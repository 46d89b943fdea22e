// The device proxy over simulated devices: acquisitions and routing, device selection, recording
// only while routed, lost devices and the fall back to the default, failed creations and the
// effect switches.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>

#include "api/make_ref_counted.h"
#include "rtc_base/logging.h"
#include "api/task_queue/default_task_queue_factory.h"
#include "platform/audio_devices/simulated.h"
#include "rtc_glue/src/adm_proxy.h"
#include "rtc_glue/src/platform_audio_device.h"
#include "rtc_glue/src/webrtc.h"
#include "tests/rtc_glue/log_lines.h"

namespace {

using namespace std::chrono_literals;
using quorin::audio_devices::Direction;

class Transport final : public webrtc::AudioTransport {
 public:
  int32_t RecordedDataIsAvailable(const void* samples, size_t frames, size_t, size_t channels, uint32_t, uint32_t,
                                  int32_t, uint32_t, bool, uint32_t&) override {
    const auto* data = static_cast<const int16_t*>(samples);
    for (size_t i = 0; i < frames; ++i) {
      if (last < 0 && data[i * channels] >= 0) ++rising;
      last = data[i * channels];
    }
    recorded_frames += static_cast<int>(frames);
    return 0;
  }
  int32_t NeedMorePlayData(size_t samples, size_t, size_t channels, uint32_t, void* out, size_t& samples_out, int64_t*,
                           int64_t*) override {
    std::fill_n(static_cast<int16_t*>(out), samples * channels, int16_t{1000});
    samples_out = samples;
    ++pulls;
    return 0;
  }
  void PullRenderData(int, int, size_t, size_t, void*, int64_t*, int64_t*) override {}

  std::atomic<int> pulls{0};
  std::atomic<int> recorded_frames{0};
  std::atomic<int> rising{0};
  int16_t last = 0;
};

class AdmProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend->plug(Direction::Playout, "spk-1", "Колонки", 0);
    backend->plug(Direction::Playout, "spk-2", "Наушники", 0);
    backend->plug(Direction::Recording, "mic-1", "Микрофон", 440);
    backend->plug(Direction::Recording, "mic-2", "Гарнитура", 1000);
    adm->RegisterAudioCallback(&transport);
  }
  void TearDown() override { quorin::rtc_glue::RtcRuntime::set_current(nullptr); }

  // Pulls of the transport and of one simulated speaker over 200 ms.
  std::pair<int, uint64_t> pulls_over_200ms(const std::string& speaker) {
    const int transport_before = transport.pulls.load();
    const uint64_t speaker_before = backend->played(speaker).pulls;
    std::this_thread::sleep_for(200ms);
    return {transport.pulls.load() - transport_before, backend->played(speaker).pulls - speaker_before};
  }

  // Declared first: it outlives the proxy, whose devices may still be calling it.
  Transport transport;
  std::shared_ptr<quorin::rtc_glue::RtcRuntime> runtime = quorin::rtc_glue::RtcRuntime::create();
  std::unique_ptr<webrtc::TaskQueueFactory> queues = webrtc::CreateDefaultTaskQueueFactory();
  std::shared_ptr<quorin::audio_devices::SimulatedBackend> backend =
      std::make_shared<quorin::audio_devices::SimulatedBackend>();
  int creations = 0;
  bool creation_fails = false;
  rtc::scoped_refptr<quorin::rtc_glue::AdmProxy> adm = rtc::make_ref_counted<quorin::rtc_glue::AdmProxy>(
      queues.get(), runtime->worker_thread(), runtime->probe(),
      [this]() -> rtc::scoped_refptr<webrtc::AudioDeviceModule> {
        ++creations;
        if (creation_fails) return nullptr;
        return rtc::make_ref_counted<quorin::rtc_glue::PlatformAudioDevice>(backend);
      });
  quorin::rtc_glue::AudioDeviceController controller{runtime, adm};
};

TEST_F(AdmProxyTest, BeforeAcquisitionOnlyTheSyntheticDevicePlays) {
  EXPECT_EQ(adm->PlayoutDevices(), 0);
  EXPECT_FALSE(controller.set_device(true, "spk-1"));
  EXPECT_FALSE(controller.set_device(true, ""));
  EXPECT_FALSE(adm->BuiltInAGCIsAvailable());
  EXPECT_EQ(controller.device_text(true, 0, false), "");
  bool stereo = false;
  adm->StereoPlayout(&stereo);
  EXPECT_TRUE(stereo);
  adm->StereoRecording(&stereo);
  EXPECT_FALSE(stereo);
  ASSERT_EQ(adm->StartPlayout(), 0);
  const auto [pulls, speaker] = pulls_over_200ms("spk-1");
  EXPECT_GE(pulls, 10);
  EXPECT_EQ(speaker, 0u);
  EXPECT_EQ(creations, 0);
}

TEST_F(AdmProxyTest, AcquisitionsCountAndPlayoutFollowsTheRouting) {
  ASSERT_EQ(adm->StartPlayout(), 0);
  ASSERT_TRUE(controller.acquire_platform_adm());
  EXPECT_EQ(quorin::rtc_glue::RtcRuntime::current(), runtime->probe());
  ASSERT_TRUE(adm->AcquirePlatformAdm());
  EXPECT_EQ(adm->platform_adm_active(), 2);
  EXPECT_EQ(creations, 1);
  EXPECT_EQ(pulls_over_200ms("spk-1").second, 0u);  // not routed yet

  adm->set_playout_option(true);
  adm->set_playout_option(true);
  auto [pulls, speaker] = pulls_over_200ms("spk-1");
  EXPECT_GE(speaker, 10u);
  EXPECT_NEAR(pulls, static_cast<int>(speaker), 3);  // the speaker is what pulls now
  EXPECT_EQ(backend->played("spk-1").recent.back(), 1000);

  adm->ReleasePlatformAdm();
  EXPECT_EQ(adm->platform_adm_active(), 1);
  EXPECT_GE(pulls_over_200ms("spk-1").second, 10u);
  adm->ReleasePlatformAdm();
  EXPECT_EQ(adm->platform_adm_active(), 0);
  std::tie(pulls, speaker) = pulls_over_200ms("spk-1");
  EXPECT_EQ(speaker, 0u);  // back on the synthetic device
  EXPECT_GE(pulls, 10);
  adm->ReleasePlatformAdm();  // nothing outstanding: ignored
  EXPECT_EQ(adm->platform_adm_active(), 0);
  ASSERT_TRUE(adm->AcquirePlatformAdm());
  EXPECT_EQ(creations, 1);  // the same module again
}

TEST_F(AdmProxyTest, DevicesAreChosenByIdOrByAnEmptyIdNeverByName) {
  ASSERT_EQ(adm->SetPlayoutDevice(uint16_t{1}), 0);  // before the module: kept for it
  ASSERT_TRUE(adm->AcquirePlatformAdm());
  adm->set_playout_option(true);
  ASSERT_EQ(adm->InitPlayout(), 0);
  ASSERT_EQ(adm->StartPlayout(), 0);
  EXPECT_GE(pulls_over_200ms("spk-2").second, 10u);

  EXPECT_EQ(adm->PlayoutDevices(), 2);
  EXPECT_EQ(adm->RecordingDevices(), 2);
  EXPECT_EQ(controller.device_text(true, 1, false), "Наушники");
  EXPECT_EQ(controller.device_text(true, 1, true), "spk-2");
  EXPECT_EQ(controller.device_text(false, 0, true), "mic-1");
  EXPECT_EQ(controller.device_text(true, 2, true), "");
  EXPECT_FALSE(controller.set_device(true, "Колонки"));
  EXPECT_FALSE(controller.set_device(true, "spk-9"));
  EXPECT_TRUE(controller.set_device(true, "spk-1"));
  EXPECT_TRUE(controller.set_device(false, ""));
  // A new selection takes effect when playout starts again.
  adm->StopPlayout();
  ASSERT_EQ(adm->InitPlayout(), 0);
  ASSERT_EQ(adm->StartPlayout(), 0);
  EXPECT_GE(pulls_over_200ms("spk-1").second, 10u);
}

TEST_F(AdmProxyTest, RecordingCapturesOnlyWhileRoutedAndEndsWithItsDevice) {
  ASSERT_TRUE(adm->AcquirePlatformAdm());
  EXPECT_EQ(adm->InitRecording(), 0);
  EXPECT_EQ(adm->StartRecording(), 0);
  EXPECT_FALSE(adm->RecordingIsInitialized());
  EXPECT_FALSE(adm->Recording());
  adm->set_recording_option(true);  // the unrouted start was forgotten
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(adm->Recording());
  EXPECT_EQ(transport.recorded_frames.load(), 0);

  ASSERT_TRUE(controller.set_device(false, "mic-1"));
  ASSERT_EQ(adm->InitRecording(), 0);
  ASSERT_EQ(adm->StartRecording(), 0);
  EXPECT_TRUE(adm->Recording());
  std::this_thread::sleep_for(500ms);
  const int frames = transport.recorded_frames.load();
  EXPECT_GE(frames, 48000 * 4 / 10);
  EXPECT_NEAR(transport.rising.load() * 48000.0 / frames, 440.0, 5.0);

  backend->unplug("mic-2");
  backend->unplug("mic-1");  // the last microphone: nothing to fall back to
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(adm->Recording());
  const int after = transport.recorded_frames.load();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(transport.recorded_frames.load(), after);

  adm->set_recording_option(false);
  EXPECT_FALSE(adm->Recording());
  EXPECT_FALSE(runtime->probe()->capture_stop_unconfirmed.load());
}

TEST_F(AdmProxyTest, AChosenDeviceThatGoesAwayIsReportedLostAndItsStreamGoesOnOnTheDefault) {
  rtc_glue_test::LogLines log;
  ASSERT_TRUE(adm->AcquirePlatformAdm());
  adm->set_playout_option(true);
  adm->set_recording_option(true);
  ASSERT_TRUE(controller.set_device(true, "spk-2"));
  ASSERT_TRUE(controller.set_device(false, "mic-2"));
  ASSERT_EQ(adm->InitPlayout(), 0);
  ASSERT_EQ(adm->StartPlayout(), 0);
  ASSERT_EQ(adm->InitRecording(), 0);
  ASSERT_EQ(adm->StartRecording(), 0);
  EXPECT_GE(pulls_over_200ms("spk-2").second, 10u);

  backend->unplug("spk-2");
  backend->unplug("mic-2");
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(log.contains("AdmProxy: playout device lost: spk-2"));
  EXPECT_TRUE(log.contains("AdmProxy: recording device lost: mic-2"));
  EXPECT_TRUE(adm->Playing());
  EXPECT_TRUE(adm->Recording());
  EXPECT_GE(pulls_over_200ms("spk-1").second, 10u);
  // The default microphone's tone now.
  const int frames_before = transport.recorded_frames.load();
  const int rising_before = transport.rising.load();
  std::this_thread::sleep_for(300ms);
  const int frames = transport.recorded_frames.load() - frames_before;
  ASSERT_GT(frames, 48000 / 10);
  EXPECT_NEAR((transport.rising.load() - rising_before) * 48000.0 / frames, 440.0, 10.0);

  // Chosen again while gone: the next start opens the default at once.
  adm->StopPlayout();
  backend->plug(Direction::Playout, "spk-3", "Третьи", 0);
  ASSERT_TRUE(controller.set_device(true, "spk-3"));
  backend->unplug("spk-3");
  ASSERT_EQ(adm->InitPlayout(), 0);
  ASSERT_EQ(adm->StartPlayout(), 0);
  EXPECT_GE(pulls_over_200ms("spk-1").second, 10u);

  // Nothing left to fall back to: the stream stops.
  backend->unplug("spk-1");
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(adm->Playing());
  EXPECT_TRUE(log.contains("AdmProxy: playout device lost: (default)"));
}

TEST_F(AdmProxyTest, AFailedCreationIsTriedAgainAndTheEchoCancellerStaysOurs) {
  creation_fails = true;
  EXPECT_FALSE(controller.acquire_platform_adm());
  EXPECT_EQ(quorin::rtc_glue::RtcRuntime::current(), nullptr);
  EXPECT_EQ(adm->platform_adm_active(), 0);
  creation_fails = false;
  EXPECT_TRUE(adm->AcquirePlatformAdm());
  EXPECT_EQ(creations, 2);
  EXPECT_FALSE(adm->BuiltInAECIsAvailable());
  EXPECT_EQ(adm->EnableBuiltInAEC(true), -1);
  EXPECT_EQ(adm->EnableBuiltInAEC(false), -1);  // reaches the platform module, which has none
}

}  // namespace
