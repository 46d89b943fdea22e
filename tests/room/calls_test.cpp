// The room client's calls against the local media room: muting and unpublishing our track and the
// room doing it to us, remote subscriptions, data packets, the statistics report and the publish
// time-out.
#include <gtest/gtest.h>

#include <functional>

#include "rtc_binding/peer_connection_factory.h"
#include "tests/room/runner.h"
#include "tests/room/stand_room.h"
#include "tests/support/tone_feeder.h"

namespace {

using namespace room_test;
using namespace quorin::room;
namespace factory_ops = quorin::rtc_binding::peer_connection_factory;

// A pushed tone as our microphone.
struct Microphone {
  Microphone(const quorin::rtc_binding::PeerConnectionFactory& factory, const std::string& label)
      : source(*quorin::rtc_binding::audio_source::new_audio_track_source({}, 48000, 1, 100)),
        track(LocalAudioTrack::create(factory_ops::create_audio_track(factory, label, source))),
        tone(source) {}
  quorin::rtc_binding::AudioSource source;
  std::shared_ptr<LocalAudioTrack> track;
  test_support::ToneFeeder tone;
};

class CallsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { room_ = new StandRoom({"--departure-ms", "60000"}); }
  static void TearDownTestSuite() {
    delete room_;
    room_ = nullptr;
  }

  // Our first track as the room's state shows it; null when we publish none.
  static json room_track(const std::string& room, const std::string& identity) {
    const json p = room_->participant(room, identity);
    return p.is_null() || p["tracks"].empty() ? json() : p["tracks"][0];
  }

  static StandRoom* room_;
  Runner runner_;
};
StandRoom* CallsTest::room_ = nullptr;

TEST_F(CallsTest, OurMuteAndUnpublishReachTheRoom) {
  auto room = runner_.join(room_->ws(), room_->token("anna", "quiet"));
  Microphone mic(runner_.factory, "mic-quiet");
  auto publication = runner_.run(room->publish_track(mic.track, {.dtx = false}));
  ASSERT_TRUE(publication) << publication.error();
  EXPECT_EQ(publication->track, mic.track);
  ASSERT_TRUE(eventually([&] { return room_track("quiet", "anna").value("receiving", false); }));

  mic.track->mute();
  EXPECT_TRUE(mic.track->muted());
  EXPECT_FALSE(mic.track->enabled());
  EXPECT_TRUE(eventually([&] { return room_track("quiet", "anna").value("muted", false); }));
  EXPECT_TRUE(room->local_participant().publications.at(0).muted);
  mic.track->unmute();
  EXPECT_TRUE(mic.track->enabled());
  EXPECT_TRUE(eventually([&] { return !room_track("quiet", "anna").value("muted", true); }));
  EXPECT_FALSE(room->local_participant().publications.at(0).muted);

  auto gone = runner_.run(room->unpublish_track(publication->sid));
  ASSERT_TRUE(gone) << gone.error();
  EXPECT_EQ(gone->sid, publication->sid);
  EXPECT_TRUE(room->local_participant().publications.empty());
  EXPECT_TRUE(eventually([&] { return room_track("quiet", "anna").is_null(); }));
  auto again = runner_.run(room->unpublish_track(publication->sid));
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().starts_with("no publication of ours has the sid")) << again.error();

  // A track muted before it is published is published muted.
  mic.track->mute();
  auto muted = runner_.run(room->publish_track(mic.track, {.dtx = false}));
  ASSERT_TRUE(muted) << muted.error();
  EXPECT_NE(muted->sid, publication->sid);
  EXPECT_TRUE(muted->muted);
  EXPECT_TRUE(eventually([&] { return room_track("quiet", "anna").value("muted", false); }));
  runner_.run(room->close());
}

TEST_F(CallsTest, DtxIsChangedInPlaceOnTheSamePublication) {
  auto room = runner_.join(room_->ws(), room_->token("olga", "dtx"));
  Microphone mic(runner_.factory, "mic-dtx");
  auto publication = runner_.run(room->publish_track(mic.track, {.dtx = true}));
  ASSERT_TRUE(publication) << publication.error();
  ASSERT_TRUE(eventually([&] { return room_track("dtx", "olga").value("receiving", false); }));
  EXPECT_EQ(room_track("dtx", "olga")["dtx"], true);

  for (bool dtx : {false, true, false}) {
    SCOPED_TRACE(dtx);
    ASSERT_TRUE(room->set_dtx(publication->sid, dtx));
    EXPECT_EQ(room->local_participant().publications.at(0).dtx, dtx);
    EXPECT_TRUE(eventually([&] { return room_track("dtx", "olga")["dtx"] == dtx; }));
    EXPECT_EQ(room_track("dtx", "olga")["sid"], publication->sid) << "no new publication";
  }
  // The publisher connection was offered again and still sends.
  const auto frames = room_track("dtx", "olga")["frames"].get<std::uint64_t>();
  EXPECT_TRUE(eventually([&] { return room_track("dtx", "olga")["frames"].get<std::uint64_t>() > frames; }));
  EXPECT_FALSE(room->set_dtx("TR_unknown", false));
  runner_.run(room->close());
}

TEST_F(CallsTest, TheRoomsMuteAndUnpublishOfOurTrackArriveAsEvents) {
  auto room = runner_.join(room_->ws(), room_->token("boris", "strict"));
  Microphone mic(runner_.factory, "mic-strict");
  auto publication = runner_.run(room->publish_track(mic.track, {}));
  ASSERT_TRUE(publication) << publication.error();
  ASSERT_TRUE(eventually([&] { return room_track("strict", "boris").value("receiving", false); }));

  for (bool muted : {true, false}) {
    SCOPED_TRACE(muted);
    room_->admin("mute", json{{"room", "strict"}, {"identity", "boris"}, {"muted", muted}});
    auto event = next_of<TrackMuted>(*room);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->identity, "boris");
    EXPECT_EQ(event->sid, publication->sid);
    EXPECT_EQ(event->muted, muted);
    EXPECT_TRUE(event->local);
    EXPECT_EQ(mic.track->muted(), muted);
    EXPECT_EQ(mic.track->enabled(), !muted);
    EXPECT_EQ(room->local_participant().publications.at(0).muted, muted);
  }

  room_->admin("unpublish", json{{"room", "strict"}, {"identity", "boris"}});
  auto removed = next_of<TrackUnpublished>(*room);
  ASSERT_TRUE(removed);
  EXPECT_TRUE(removed->local);
  EXPECT_EQ(removed->identity, "boris");
  EXPECT_EQ(removed->publication.sid, publication->sid);
  EXPECT_TRUE(room->local_participant().publications.empty());
  EXPECT_FALSE(runner_.run(room->unpublish_track(publication->sid)));
  runner_.run(room->close());
}

TEST_F(CallsTest, RemotePublicationsAreSubscribedAndEnabledOnRequest) {
  auto room = runner_.join(room_->ws(), room_->token("carl", "picky"), {.auto_subscribe = false});
  room_->admin("virtual", json{{"room", "picky"}, {"identity", "vera"}, {"toneHz", 1000}});
  auto published = next_of<TrackPublished>(*room);
  ASSERT_TRUE(published);
  const std::string sid = published->publication.sid;
  auto remote = [&] { return room->remote_participants().at(0).publications.at(0); };
  auto subscriptions = [&] { return room_->participant("picky", "carl")["subscriptions"]; };
  EXPECT_FALSE(remote().subscribed());
  EXPECT_TRUE(subscriptions().empty());

  ASSERT_TRUE(room->set_subscribed(sid, true));
  auto subscribed = next_of<TrackSubscribed>(*room);
  ASSERT_TRUE(subscribed);
  EXPECT_EQ(subscribed->identity, "vera");
  EXPECT_EQ(subscribed->publication.sid, sid);
  EXPECT_TRUE(remote().subscribed());
  EXPECT_TRUE(quorin::rtc_binding::media_stream_track::same_track(*remote().remote_track, subscribed->track));
  EXPECT_TRUE(room->set_jitter_buffer_minimum_delay(subscribed->track, 0.045));
  ASSERT_EQ(subscriptions().size(), 1u);
  EXPECT_EQ(subscriptions()[0]["trackSid"], sid);

  for (bool enabled : {false, true}) {
    ASSERT_TRUE(room->set_enabled(sid, enabled));
    EXPECT_EQ(remote().enabled, enabled);
    EXPECT_TRUE(eventually([&] { return subscriptions()[0]["enabled"] == enabled; }));
  }

  ASSERT_TRUE(room->set_subscribed(sid, false));
  EXPECT_FALSE(remote().subscribed());
  EXPECT_FALSE(room->set_jitter_buffer_minimum_delay(subscribed->track, 0.045));
  EXPECT_TRUE(eventually([&] { return subscriptions().empty(); }));

  EXPECT_FALSE(room->set_subscribed("TR_unknown", true));
  EXPECT_FALSE(room->set_enabled("TR_unknown", false));
  runner_.run(room->close());
}

TEST_F(CallsTest, DataPacketsReachEveryoneOrTheNamedIdentities) {
  auto anna = runner_.join(room_->ws(), room_->token("anna", "talk"));
  auto boris = runner_.join(room_->ws(), room_->token("boris", "talk"));
  auto silent = runner_.join(room_->ws(), room_->token("dora", "talk", json{{"canPublishData", false}}));

  for (bool reliable : {true, false}) {
    SCOPED_TRACE(reliable);
    auto sent = runner_.run(anna->send_data({"привет", "chat", reliable, {}}));
    ASSERT_TRUE(sent) << sent.error();
    auto got = next_of<DataReceived>(*boris);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->identity, "anna");
    EXPECT_EQ(got->payload, "привет");
    EXPECT_EQ(got->topic, "chat");
    EXPECT_EQ(got->reliable, reliable);
  }

  // One for someone else, then one for boris: boris gets only his.
  ASSERT_TRUE(runner_.run(anna->send_data({"not yours", "", true, {"dora"}})));
  ASSERT_TRUE(runner_.run(anna->send_data({"yours", "", true, {"boris"}})));
  auto got = next_of<DataReceived>(*boris);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->payload, "yours");
  EXPECT_TRUE(got->topic.empty());

  auto refused = runner_.run(silent->send_data({"x", "", true, {}}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "no permission to send data");
  auto oversized = runner_.run(anna->send_data({std::string(64 * 1024 + 1, 'x'), "", true, {}}));
  ASSERT_FALSE(oversized);
  EXPECT_EQ(oversized.error(), "data packet too large");
  for (auto* room : {&anna, &boris, &silent}) runner_.run((*room)->close());
}

// The first entry of a type (and audio kind, where entries have one) satisfying `holds`; null when none.
json entry(const json& list, const std::string& type, const std::function<bool(const json&)>& holds) {
  for (const auto& e : list) {
    if (e.value("type", "") == type && e.value("kind", "audio") == "audio" && holds(e)) return e;
  }
  return nullptr;
}

TEST_F(CallsTest, TheStatisticsReportHasBothConnectionsStandardEntries) {
  auto room = runner_.join(room_->ws(), room_->token("fedor", "counted"));
  Microphone mic(runner_.factory, "mic-counted");
  ASSERT_TRUE(runner_.run(room->publish_track(mic.track, {.dtx = false})));
  room_->admin("virtual", json{{"room", "counted"}, {"identity", "vera"}, {"toneHz", 1000}});
  auto subscribed = next_of<TrackSubscribed>(*room);
  ASSERT_TRUE(subscribed);
  const std::string remote_id =
      quorin::rtc_binding::media_stream_track::id(quorin::rtc_binding::RtcMediaTrack{subscribed->track});

  StatsReport report;
  auto flowing = [&](const json& e, const char* counter) { return e.value(counter, 0) > 0; };
  ASSERT_TRUE(eventually([&] {
    auto got = runner_.run(room->stats());
    if (!got) return false;
    report = *got;
    return !entry(report.publisher, "outbound-rtp", [&](auto& e) { return flowing(e, "packetsSent"); }).is_null() &&
           !entry(report.subscriber, "inbound-rtp", [&](auto& e) { return flowing(e, "packetsReceived"); }).is_null();
  })) << report.publisher.dump()
      << report.subscriber.dump();
  const auto outbound = entry(report.publisher, "outbound-rtp", [](auto&) { return true; });
  EXPECT_TRUE(outbound.contains("ssrc"));
  EXPECT_TRUE(outbound.contains("bytesSent"));
  EXPECT_FALSE(entry(report.publisher, "media-source", [](auto& e) { return e.contains("audioLevel"); }).is_null());
  const auto inbound = entry(report.subscriber, "inbound-rtp", [](auto&) { return true; });
  EXPECT_EQ(inbound.value("trackIdentifier", ""), remote_id);
  for (const char* field : {"packetsLost", "jitter", "concealedSamples", "totalSamplesReceived"}) {
    EXPECT_TRUE(inbound.contains(field)) << field;
  }
  for (const auto* list : {&report.publisher, &report.subscriber}) {
    EXPECT_FALSE(entry(*list, "candidate-pair", [](auto& e) { return e.value("nominated", false); }).is_null());
  }

  runner_.run(room->close());
  EXPECT_FALSE(runner_.run(room->stats()));
}

TEST_F(CallsTest, APublicationTheRoomDoesNotConfirmInTimeFails) {
  auto room = runner_.join(room_->ws(), room_->token("erik", "slow"), {.publish_timeout = 300ms});
  Microphone mic(runner_.factory, "mic-slow");
  room_->admin("delays", json{{"signalMs", 2000}});
  auto publication = runner_.run(room->publish_track(mic.track, {}));
  room_->admin("delays", json{{"signalMs", 0}});
  ASSERT_FALSE(publication);
  EXPECT_EQ(publication.error(), "the room did not confirm the publication in time");
  runner_.run(room->close());
}

}  // namespace
