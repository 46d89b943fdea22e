// Our client and a native-SDK peer in the local media room hear each other: our 440 Hz reaches the
// peer, the peer's 1 kHz is played on our (simulated) speaker; after a dropped link they do again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio_devices/simulated.h"
#include "room/peer_transport.h"
#include "rtc_binding/peer_connection_factory.h"
#include "tests/support/child_process.h"
#include "tests/support/tone_feeder.h"
#include "tests/room/runner.h"
#include "tests/room/stand_room.h"

namespace {

using namespace room_test;
using namespace quorin::room;
namespace factory_ops = quorin::rtc_binding::peer_connection_factory;

// The tone's frequency by rising zero crossings over the newest half second.
double frequency_of(const std::vector<int16_t>& recent) {
  const auto n = std::min<std::size_t>(recent.size(), 24000);
  if (n < 2) return 0;
  int rising = 0;
  for (std::size_t i = recent.size() - n + 1; i < recent.size(); ++i) {
    if (recent[i - 1] < 0 && recent[i] >= 0) ++rising;
  }
  return rising * 48000.0 / static_cast<double>(n);
}

// A native-SDK participant publishing a tone; what it hears, per identity, from its reports.
class NodePeer {
 public:
  NodePeer(const std::string& url, const std::string& token, int hz)
      : process_({"node", (stand_room_dir() / "test/peerProcess.js").string(), url, token, std::to_string(hz)}, true) {}
  // Waits until it hears `identity` near `hz` (on the publication `sid` when one is named); the
  // last frequency it reported.
  std::optional<double> hears(const std::string& identity, double hz, std::chrono::seconds limit,
                              const std::string& sid = "") {
    std::optional<double> last;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      auto line = process_.read_line(2s);
      if (!line) continue;
      const auto report = json::parse(*line);
      if (!sid.empty() && report.value("tracks", json::object()).value(identity, json()) != sid) continue;
      const auto heard = report.value("heard", json::object());
      if (heard.contains(identity) && heard[identity].is_number()) {
        last = heard[identity].get<double>();
        if (std::abs(*last - hz) <= 15) return last;
      }
    }
    return last;
  }

 private:
  test_support::ChildProcess process_;
};

class MediaTest : public testing::Test {
 protected:
  void SetUp() override {
    backend_->plug(quorin::audio_devices::Direction::Playout, "spk", "Колонки");
    backend_->plug(quorin::audio_devices::Direction::Recording, "mic", "Микрофон");
    quorin::audio_devices::install_backend(backend_);
  }
  void TearDown() override { quorin::audio_devices::install_backend(nullptr); }

  std::shared_ptr<quorin::audio_devices::SimulatedBackend> backend_ =
      std::make_shared<quorin::audio_devices::SimulatedBackend>();
};

TEST_F(MediaTest, OurToneReachesANativePeerAndItsToneIsPlayedOnOurSpeaker) {
  StandRoom stand;
  auto factory = factory_ops::create_peer_connection_factory(false, false);
  ASSERT_TRUE(factory_ops::acquire_platform_adm(factory));
  factory_ops::set_playout_option(factory, true);
  ASSERT_TRUE(factory_ops::set_playout_device(factory, "spk"));
  Runner runner(factory);
  auto room = runner.join(stand.ws(), stand.token("quorin", "choir"));

  auto source = *quorin::rtc_binding::audio_source::new_audio_track_source({}, 48000, 1, 100);
  auto track = LocalAudioTrack::create(factory_ops::create_audio_track(factory, "mic-track-1", source));
  test_support::ToneFeeder tone(source);
  auto publication = runner.run(room->publish_track(track, {.dtx = false, .max_bitrate = 64000}));
  ASSERT_TRUE(publication) << publication.error();
  EXPECT_EQ(publication->name, "microphone");
  EXPECT_EQ(publication->source, TrackSource::microphone);
  EXPECT_FALSE(publication->dtx);

  NodePeer peer(stand.ws(), stand.token("peer", "choir"), 1000);
  auto heard = peer.hears("quorin", 440, 30s);
  ASSERT_TRUE(heard);
  EXPECT_NEAR(*heard, 440, 15);

  auto subscribed = next_of<TrackSubscribed>(*room, 20s);
  ASSERT_TRUE(subscribed);
  EXPECT_EQ(subscribed->identity, "peer");
  EXPECT_EQ(subscribed->publication.source, TrackSource::microphone);
  quorin::rtc_binding::audio_track::set_volume(subscribed->track, 1.0);
  double played = 0;
  for (int i = 0; i < 100 && std::abs(played - 1000) > 15; ++i) {
    std::this_thread::sleep_for(100ms);
    played = frequency_of(backend_->played("spk").recent);
  }
  EXPECT_NEAR(played, 1000, 15);

  // The room shows our track as it was asked for.
  const auto ours = stand.participant("choir", "quorin")["tracks"].at(0);
  EXPECT_EQ(ours["sid"], publication->sid);
  EXPECT_EQ(ours["source"], "microphone");
  EXPECT_EQ(ours["dtx"], false);
  EXPECT_TRUE(ours["receiving"].get<bool>());

  runner.run(room->close());
  EXPECT_FALSE(tone.failed());
  factory_ops::release_platform_adm(factory);
}

// The admin drops our signal link: we join again within 20 s, republish our track under a new
// publication that the peer hears, and the peer's track comes to us again.
TEST(Reconnection, ADroppedLinkIsJoinedAgainAndOurToneIsHeardOnTheNewPublication) {
  StandRoom stand;
  Runner runner;
  auto room = runner.join(stand.ws(), stand.token("quorin", "again"));
  auto source = *quorin::rtc_binding::audio_source::new_audio_track_source({}, 48000, 1, 100);
  auto track = LocalAudioTrack::create(factory_ops::create_audio_track(runner.factory, "mic-again", source));
  test_support::ToneFeeder tone(source);
  auto publication = runner.run(room->publish_track(track, {.dtx = false}));
  ASSERT_TRUE(publication) << publication.error();
  NodePeer peer(stand.ws(), stand.token("peer", "again"), 1000);
  ASSERT_TRUE(peer.hears("quorin", 440, 30s, publication->sid));
  ASSERT_TRUE(next_of<TrackSubscribed>(*room, 20s));

  const auto dropped = std::chrono::steady_clock::now();
  stand.admin("drop-signal", json{{"room", "again"}, {"identity", "quorin"}});
  bool reconnecting = false, resubscribed = false;
  std::optional<TrackRepublished> republished;
  for (bool done = false; !done && std::chrono::steady_clock::now() - dropped < 25s;) {
    auto event = room->events().try_next();
    if (!event) {
      ASSERT_FALSE(room->events().ended());
      std::this_thread::sleep_for(10ms);
      continue;
    }
    if (std::holds_alternative<Reconnecting>(*event)) reconnecting = true;
    if (auto* r = std::get_if<TrackRepublished>(&*event)) republished = *r;
    if (auto* s = std::get_if<TrackSubscribed>(&*event)) resubscribed = s->identity == "peer";
    done = std::holds_alternative<Reconnected>(*event);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - dropped, 20s);
  EXPECT_TRUE(reconnecting);
  ASSERT_TRUE(republished);
  EXPECT_EQ(republished->track, track);
  EXPECT_EQ(republished->replaced_sid, publication->sid);
  EXPECT_NE(republished->publication.sid, publication->sid);
  EXPECT_EQ(republished->publication.source, TrackSource::microphone);
  EXPECT_FALSE(republished->publication.dtx);
  EXPECT_EQ(room->connection_state(), ConnectionState::connected);
  ASSERT_EQ(room->local_participant().publications.size(), 1u);
  EXPECT_EQ(room->local_participant().publications[0].sid, republished->publication.sid);

  auto heard = peer.hears("quorin", 440, 20s, republished->publication.sid);
  ASSERT_TRUE(heard);
  EXPECT_NEAR(*heard, 440, 15);
  EXPECT_TRUE(resubscribed || next_of<TrackSubscribed>(*room, 20s));

  const auto closing = std::chrono::steady_clock::now();
  runner.run(room->close());
  while (runner.run(room->events().next())) {
  }
  EXPECT_LT(std::chrono::steady_clock::now() - closing, 3s);
  EXPECT_EQ(stand.participant("again", "quorin"), nullptr);
  EXPECT_FALSE(tone.failed());
}

}  // namespace

namespace {

TEST(OpusDtx, IsAskedForInEveryOpusFormatLineOnce) {
  struct Case {
    std::string sdp, expected;
  };
  const std::vector<Case> cases{
      {"a=rtpmap:111 opus/48000/2\r\na=fmtp:111 minptime=10;useinbandfec=1\r\n",
       "a=rtpmap:111 opus/48000/2\r\na=fmtp:111 minptime=10;useinbandfec=1;usedtx=1\r\n"},
      {"a=rtpmap:111 opus/48000/2\r\na=fmtp:111 usedtx=0\r\n", "a=rtpmap:111 opus/48000/2\r\na=fmtp:111 usedtx=0\r\n"},
      {"a=rtpmap:0 PCMU/8000\r\na=fmtp:0 x=1\r\n", "a=rtpmap:0 PCMU/8000\r\na=fmtp:0 x=1\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(quorin::room::with_opus_dtx(c.sdp), c.expected);
}

TEST(PeerTransport, HoldsABoundedNumberOfCandidatesBeforeTheDescription) {
  auto factory = factory_ops::create_peer_connection_factory(false, false);
  auto transport = quorin::room::PeerTransport::create(factory, {},
                                                       {[](std::string) {}, [](quorin::rtc_binding::TrackEvent) {},
                                                        [](quorin::rtc_binding::PeerConnectionState) {}, nullptr});
  ASSERT_TRUE(transport) << transport.error();
  const std::string candidate =
      R"({"candidate":"candidate:1 1 udp 2122260223 10.0.0.1 50000 typ host","sdpMid":"0","sdpMLineIndex":0})";
  for (int i = 0; i < 256; ++i) ASSERT_TRUE((*transport)->add_candidate(candidate)) << i;
  auto refused = (*transport)->add_candidate(candidate);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "too many candidates before the description");
  (*transport)->close();
}

}  // namespace
