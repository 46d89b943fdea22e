// The factory's audio devices through the binding API, over simulated devices: holders, names and
// ids, selection, the effect switches, recording while unrouted, and a call played out loud.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio_devices/simulated.h"
#include "rtc_binding/peer_connection_factory.h"
#include "rtc_binding/rtp_transceiver.h"
#include "rtc_glue/src/ffi.h"
#include "tests/rtc_binding/loopback.h"
#include "tests/support/tone_feeder.h"

namespace {

using namespace std::chrono_literals;
using namespace rtc_test;
using quorin::audio_devices::Direction;
namespace factory_ops = quorin::rtc_binding::peer_connection_factory;

// Runs the factory's device calls against a simulated backend, so no sound hardware is needed and
// the played samples can be read back. SetUp plugs in two speakers and a microphone and installs
// the backend before a test makes its factory; TearDown takes it out again. The call tests acquire
// the platform devices, choose them by id and connect two peers of the same factory. What comes
// out of the chosen speaker is then judged by listen, by its pitch and its longest gap.
class AudioDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    backend->plug(Direction::Playout, "spk-1", "Колонки");
    backend->plug(Direction::Playout, "spk-2", "Наушники");
    backend->plug(Direction::Recording, "mic-1", "Микрофон");
    quorin::audio_devices::install_backend(backend);
  }
  void TearDown() override { quorin::audio_devices::install_backend(nullptr); }

  std::shared_ptr<quorin::audio_devices::SimulatedBackend> backend =
      std::make_shared<quorin::audio_devices::SimulatedBackend>();
};

TEST_F(AudioDevices, HoldersNamesAndSelectionByIdOnly) {
  auto factory = factory_ops::create_peer_connection_factory(false, false);
  // With no holder yet the factory reports no devices, though the backend already has two
  // speakers, and even the empty id is refused.
  EXPECT_EQ(factory_ops::playout_devices(factory), 0);
  EXPECT_FALSE(factory_ops::set_playout_device(factory, ""));

  ASSERT_TRUE(factory_ops::acquire_platform_adm(factory));
  ASSERT_TRUE(factory_ops::acquire_platform_adm(factory));
  // Holds are counted: two acquires need two releases before the devices count as inactive.
  EXPECT_EQ(factory_ops::platform_adm_active(factory), 2);
  factory_ops::release_platform_adm(factory);
  factory_ops::release_platform_adm(factory);
  EXPECT_EQ(factory_ops::platform_adm_active(factory), 0);

  // The lists stay readable after the last release, unlike before the first acquire.
  EXPECT_EQ(factory_ops::playout_devices(factory), 2);
  EXPECT_EQ(factory_ops::recording_devices(factory), 1);
  EXPECT_EQ(factory_ops::playout_device_name(factory, 0), "Колонки");
  EXPECT_EQ(factory_ops::playout_device_guid(factory, 1), "spk-2");
  EXPECT_EQ(factory_ops::recording_device_name(factory, 0), "Микрофон");
  // An index past the end gives an empty name and not an error.
  EXPECT_EQ(factory_ops::playout_device_name(factory, 2), "");
  // A device's display name is no substitute for its id, even when it matches exactly.
  EXPECT_FALSE(factory_ops::set_playout_device(factory, "Наушники"));
  EXPECT_TRUE(factory_ops::set_playout_device(factory, "spk-2"));
  EXPECT_TRUE(factory_ops::set_recording_device(factory, ""));

  EXPECT_FALSE(factory_ops::builtin_aec_is_available(factory));
  EXPECT_FALSE(factory_ops::enable_builtin_aec(factory, true));

  // Held but not routed: recording answers yes and captures nothing.
  ASSERT_TRUE(factory_ops::acquire_platform_adm(factory));
  EXPECT_TRUE(factory_ops::init_recording(factory));
  EXPECT_TRUE(factory_ops::start_recording(factory));
  EXPECT_FALSE(factory_ops::recording_is_initialized(factory));
  factory_ops::release_platform_adm(factory);

  // A factory that was never created throws, so it cannot be mistaken for one that has no devices.
  quorin::rtc_binding::PeerConnectionFactory empty;
  EXPECT_THROW(factory_ops::playout_devices(empty), quorin::rtc_binding::FatalError);
}

// The longest run of near-silent samples and the tone's frequency by rising zero crossings.
struct Heard {
  size_t longest_quiet = 0;
  double hz = 0;
};
Heard listen(const std::vector<int16_t>& samples) {
  Heard heard;
  size_t quiet = 0;
  int rising = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    // A run grows while samples stay under 50 in size and starts over at the first louder one. A
    // tone's own zero crossings give only very short runs, so a long one means a gap.
    quiet = std::abs(samples[i]) < 50 ? quiet + 1 : 0;
    heard.longest_quiet = std::max(heard.longest_quiet, quiet);
    if (samples[i - 1] < 0 && samples[i] >= 0) ++rising;
  }
  // One rising crossing per period: 300 of them in 24000 samples, half a second at 48 kHz, give
  // 300 * 48000 / 24000 = 600 Hz. A crossing more or less shifts that by 2 Hz, which the callers'
  // tolerance of 5 allows for. The samples must not be empty, as their number is the divisor.
  heard.hz = rising * 48000.0 / static_cast<double>(samples.size());
  return heard;
}

TEST_F(AudioDevices, ACallIsPlayedOutOnTheChosenSpeakerAtTenMillisecondPace) {
  auto factory = factory_ops::create_peer_connection_factory(false, false);
  ASSERT_TRUE(factory_ops::acquire_platform_adm(factory));
  factory_ops::set_playout_option(factory, true);
  ASSERT_TRUE(factory_ops::set_playout_device(factory, "spk-2"));

  // Both peers belong to one factory, so the answerer's received audio goes to the speaker chosen
  // above.
  Peer offerer, answerer;
  offerer.pc = *factory_ops::create_peer_connection(factory, loopback_configuration());
  answerer.pc = *factory_ops::create_peer_connection(factory, loopback_configuration());
  record_events(offerer);
  record_events(answerer);
  auto source = *quorin::rtc_binding::audio_source::new_audio_track_source({}, 48000, 1, 100);
  auto track = factory_ops::create_audio_track(factory, "mic", source);
  ASSERT_TRUE(quorin::rtc_binding::peer_connection::add_transceiver(
      offerer.pc, track, {quorin::rtc_binding::RtpTransceiverDirection::SendOnly, {"voice"}, {}}));
  test_support::ToneFeeder tone(source, {.hz = 600});
  ASSERT_TRUE(negotiate(offerer, answerer));
  ASSERT_TRUE(answerer.tracks.wait_count(1));
  const auto remote = std::get<quorin::rtc_binding::RtcAudioTrack>(answerer.tracks.items().front().track);

  // A remote track starts at volume 0: played, but silent, until its volume is set.
  std::this_thread::sleep_for(1s);
  const auto muted = backend->played("spk-2");
  // A second at one pull per 10 ms would be 100; half of that leaves time for playing to start. It
  // also shows that the silence below was really played and is not just a speaker that never ran.
  EXPECT_GE(muted.pulls, 50u);
  EXPECT_TRUE(std::all_of(muted.recent.begin(), muted.recent.end(), [](int16_t v) { return v == 0; }));
  quorin::rtc_binding::audio_track::set_volume(remote, 1.0);

  // Lets the sound settle at its new volume, so that the change is not part of what is measured.
  std::this_thread::sleep_for(500ms);
  const auto before = backend->played("spk-2");
  std::this_thread::sleep_for(1s);
  const auto after = backend->played("spk-2");
  // Counted as a difference over one second, so the start-up does not matter: 100 pulls are due at
  // 10 ms each, and 80 to 110 allows for uneven sleeps.
  const auto pulls = after.pulls - before.pulls;
  EXPECT_GE(pulls, 80u);
  EXPECT_LE(pulls, 110u);
  // The speaker that was not chosen must not have been asked for a single block.
  EXPECT_EQ(backend->played("spk-1").pulls, 0u);
  // The last 24000 samples are half a second at 48 kHz. The record must hold at least that many,
  // or the start would lie before its beginning.
  const std::vector<int16_t> last_half_second(after.recent.end() - 24000, after.recent.end());
  const auto heard = listen(last_half_second);
  EXPECT_NEAR(heard.hz, 600.0, 5.0);
  EXPECT_LT(heard.longest_quiet, 960u);  // no gap of 20 ms
  EXPECT_FALSE(tone.failed());

  quorin::rtc_binding::peer_connection::close(offerer.pc);
  quorin::rtc_binding::peer_connection::close(answerer.pc);
  factory_ops::release_platform_adm(factory);
}

TEST_F(AudioDevices, TheChosenMicrophoneIsHeardOnTheFarSide) {
  auto factory = factory_ops::create_peer_connection_factory(false, false);
  ASSERT_TRUE(factory_ops::acquire_platform_adm(factory));
  factory_ops::set_recording_option(factory, true);
  factory_ops::set_playout_option(factory, true);
  // Plugged in after the devices were acquired, so selecting it also shows that a late arrival is
  // found. Its 700 Hz tone is what the far side is checked for.
  backend->plug(Direction::Recording, "mic-2", "Гарнитура", 700.0);
  ASSERT_TRUE(factory_ops::set_recording_device(factory, "mic-2"));
  ASSERT_TRUE(factory_ops::set_playout_device(factory, "spk-1"));
  // No built-in stages: the far side must hear the microphone's own tone.
  const auto probe = quorin::rtc_bridge::runtime::ffi::current_lifetime_probe();
  ASSERT_TRUE(probe);
  ASSERT_TRUE(quorin::rtc_bridge::audio_track::ffi::submit_processing_request(0, 1, probe.get()));

  Peer offerer, answerer;
  offerer.pc = *factory_ops::create_peer_connection(factory, loopback_configuration());
  answerer.pc = *factory_ops::create_peer_connection(factory, loopback_configuration());
  record_events(offerer);
  record_events(answerer);
  // This source takes its sound from the chosen recording device, so no feeder is needed as in the
  // test above.
  auto microphone = factory_ops::create_device_audio_source(factory, "mic");
  ASSERT_TRUE(microphone);
  ASSERT_TRUE(quorin::rtc_binding::peer_connection::add_transceiver(
      offerer.pc, *microphone, {quorin::rtc_binding::RtpTransceiverDirection::SendOnly, {"voice"}, {}}));
  ASSERT_TRUE(negotiate(offerer, answerer));
  ASSERT_TRUE(answerer.tracks.wait_count(1));
  quorin::rtc_binding::audio_track::set_volume(
      std::get<quorin::rtc_binding::RtcAudioTrack>(answerer.tracks.items().front().track), 1.0);

  std::this_thread::sleep_for(2s);
  const auto heard = listen([&] {
    // Held in a local so that both iterators below belong to the same record.
    const auto played = backend->played("spk-1").recent;
    return std::vector<int16_t>(played.end() - 24000, played.end());
  }());
  EXPECT_NEAR(heard.hz, 700.0, 5.0);
  EXPECT_LT(heard.longest_quiet, 960u);
  EXPECT_GT(quorin::rtc_bridge::audio_track::ffi::audio_path_counters().capture_frames, 100u);

  quorin::rtc_binding::peer_connection::close(offerer.pc);
  quorin::rtc_binding::peer_connection::close(answerer.pc);
  factory_ops::release_platform_adm(factory);
}

}  // namespace
