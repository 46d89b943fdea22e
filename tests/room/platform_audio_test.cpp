// The platform-audio facade over the simulated devices: lists, selection with and without a
// restart of a running stream, recording, the module's own processing and the platform device's
// release.
#include <gtest/gtest.h>

#include "platform/audio_devices/simulated.h"
#include "room/platform_audio.h"

namespace {

using namespace quorin::room;
namespace factory_ops = quorin::rtc_binding::peer_connection_factory;

class PlatformAudioTest : public testing::Test {
 protected:
  void SetUp() override {
    backend_->plug(quorin::audio_devices::Direction::Recording, "mic", "Микрофон");
    backend_->plug(quorin::audio_devices::Direction::Recording, "headset-mic", "Гарнитура");
    backend_->plug(quorin::audio_devices::Direction::Playout, "spk", "Колонки");
    backend_->plug(quorin::audio_devices::Direction::Playout, "headset", "Наушники");
    quorin::audio_devices::install_backend(backend_);
    factory_ops::set_recording_option(factory_, true);
  }
  void TearDown() override { quorin::audio_devices::install_backend(nullptr); }

  std::shared_ptr<quorin::audio_devices::SimulatedBackend> backend_ =
      std::make_shared<quorin::audio_devices::SimulatedBackend>();
  quorin::rtc_binding::PeerConnectionFactory factory_ = factory_ops::create_peer_connection_factory(false, false);
};

TEST_F(PlatformAudioTest, ListsAndSelectsTheDevicesOfEachFlow) {
  auto audio = PlatformAudio::create(factory_);
  ASSERT_TRUE(audio) << display(audio.error());
  auto& a = **audio;
  for (auto [flow, first, second] :
       {std::tuple{Flow::recording, "mic", "headset-mic"}, std::tuple{Flow::playout, "spk", "headset"}}) {
    ASSERT_EQ(a.device_count(flow), 2u);
    const auto device = a.device(flow, 1);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->index, 1u);
    EXPECT_EQ(device->id, second);
    EXPECT_FALSE(a.device(flow, 2));
    EXPECT_TRUE(a.select(flow, first));
    auto unknown = a.select(flow, "gone");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(display(unknown.error()), "device not found");
  }
  EXPECT_EQ(a.device(Flow::recording, 0)->name, "Микрофон");
  EXPECT_EQ(a.device(Flow::playout, 1)->name, "Наушники");
}

TEST_F(PlatformAudioTest, ARunningStreamMovesToTheNewDevice) {
  auto audio = *PlatformAudio::create(factory_);
  EXPECT_FALSE(audio->initialized(Flow::recording));
  // Not running: a plain select, nothing started.
  ASSERT_TRUE(audio->select_restarting(Flow::recording, "mic"));
  EXPECT_FALSE(audio->initialized(Flow::recording));

  ASSERT_TRUE(audio->start_recording());
  EXPECT_TRUE(audio->initialized(Flow::recording));
  EXPECT_EQ(backend_->open_streams("mic"), 1u);
  ASSERT_TRUE(audio->select_restarting(Flow::recording, "headset-mic"));
  EXPECT_TRUE(audio->initialized(Flow::recording));
  EXPECT_EQ(backend_->open_streams("mic"), 0u);
  EXPECT_EQ(backend_->open_streams("headset-mic"), 1u);
  auto unknown = audio->select_restarting(Flow::recording, "gone");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(display(unknown.error()), "device not found");

  ASSERT_TRUE(audio->stop_recording());
  EXPECT_EQ(backend_->open_streams("headset-mic"), 0u);
}

TEST_F(PlatformAudioTest, TheModulesOwnProcessingAndTheDevicesRelease) {
  {
    auto audio = *PlatformAudio::create(factory_);
    auto second = *PlatformAudio::create(factory_);
    // The simulated devices have no processors of their own: asking for them is left to software.
    const auto builtin = audio->builtin();
    EXPECT_FALSE(builtin.echo_cancellation || builtin.noise_suppression || builtin.gain_control);
    EXPECT_TRUE(audio->set_builtin({true, true, true}));
    audio.reset();
    EXPECT_GT(factory_ops::platform_adm_active(factory_), 0);
  }
  EXPECT_EQ(factory_ops::platform_adm_active(factory_), 0);
  EXPECT_EQ(display({AudioFailure::Kind::operation, "start", Flow::playout}), "start of playout failed");
}

}  // namespace
