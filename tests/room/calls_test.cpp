// The room client's calls against the local media room: muting and unpublishing our track and the
// room doing it to us, remote subscriptions, data packets, the statistics report and the publish
// time-out.
#include <gtest/gtest.h>

#include <functional>

#include <boost/algorithm/string/predicate.hpp>

#include "rtc_binding/peer_connection_factory.h"
#include "rtc_binding/stats_request.h"
#include "rtc_binding/video_source.h"
#include "tests/rtc_glue/h264_publisher.h"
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
namespace rb = quorin::rtc_binding;

// The first record of its kind in a list that `holds` accepts; null when none.
template <class Record>
const Record* first(const std::vector<rb::RtcStats>& list, const std::function<bool(const Record&)>& holds) {
  for (const auto& e : list) {
    if (const auto* record = std::get_if<Record>(&e); record && holds(*record)) return record;
  }
  return nullptr;
}

// The MIME type of the codec entry a stream names.
std::string codec_of(const std::vector<rb::RtcStats>& list, const std::string& codec_id) {
  const auto* codec = first<rb::CodecStats>(list, [&](const auto& c) { return c.rtc.id == codec_id; });
  return codec ? codec->codec.mime_type : "";
}

// Both connections of a session carrying Opus and pre-encoded H.264 give reports the binding reads
// whole: a report it refused would fail the room's statistics.
TEST_F(CallsTest, TheStatisticsReportHasBothConnectionsStandardEntries) {
  auto room = runner_.join(room_->ws(), room_->token("fedor", "counted"));
  Microphone mic(runner_.factory, "mic-counted");
  ASSERT_TRUE(runner_.run(room->publish_track(mic.track, {.dtx = false})));
  auto screen =
      LocalVideoTrack::create(runner_.factory, "screen:1", rb::video_source::new_video_track_source({320, 240}));
  ASSERT_TRUE(runner_.run(room->publish_video_track(screen, {.name = "screen:1",
                                                             .source = TrackSource::screenshare,
                                                             .encoder_backend = rb::VideoEncoderBackend::Preencoded,
                                                             .max_bitrate = 300'000,
                                                             .max_framerate = 15})));
  rtc_glue_test::H264Publisher h264(320, 240, 300'000);
  ASSERT_TRUE(h264.ready());
  room_->admin("virtual", json{{"room", "counted"}, {"identity", "vera"}, {"toneHz", 1000}});
  auto subscribed = next_of<TrackSubscribed>(*room);
  ASSERT_TRUE(subscribed);
  const std::string remote_id = rb::media_stream_track::id(rb::RtcMediaTrack{subscribed->track});

  StatsReport report;
  auto sending = [&](const char* kind) {
    return first<rb::OutboundRtpStats>(report.publisher,
                                       [&](const auto& e) { return e.stream.kind == kind && e.sent.packets_sent > 0; });
  };
  const auto* heard = static_cast<const rb::InboundRtpStats*>(nullptr);
  bool key_next = true;
  ASSERT_TRUE(eventually(
      [&] {
        if (rb::video_source::take_keyframe_request(screen->source())) key_next = true;
        if (auto unit = h264.next(key_next)) {
          key_next = false;
          rb::video_source::capture_frame(
              screen->source(), {std::nullopt, unit->bytes, 0, 320, 240, !unit->key, rb::EncodedVideoCodec::H264});
        }
        auto got = runner_.run(room->stats());
        if (!got) return false;
        report = *got;
        heard = first<rb::InboundRtpStats>(report.subscriber, [](const auto& e) {
          return e.stream.kind == "audio" && e.received.packets_received > 0;
        });
        return sending("audio") && sending("video") && heard;
      },
      20s));
  EXPECT_EQ(codec_of(report.publisher, sending("audio")->stream.codec_id), "audio/opus");
  EXPECT_EQ(codec_of(report.publisher, sending("video")->stream.codec_id), "video/H264");
  EXPECT_GT(sending("audio")->sent.bytes_sent, 0U);
  EXPECT_NE(sending("audio")->stream.ssrc, 0U);
  EXPECT_TRUE(first<rb::MediaSourceStats>(report.publisher, [](const auto& e) { return e.source.kind == "audio"; }));
  EXPECT_EQ(heard->inbound.track_identifier, remote_id);
  // The room names the codec of what it forwards in its own letter case; MIME types ignore case.
  EXPECT_TRUE(boost::iequals(codec_of(report.subscriber, heard->stream.codec_id), "audio/opus"))
      << codec_of(report.subscriber, heard->stream.codec_id);
  EXPECT_GT(heard->inbound.total_samples_received, 0U);
  for (const auto* list : {&report.publisher, &report.subscriber}) {
    EXPECT_TRUE(first<rb::CandidatePairStats>(*list, [](const auto& e) { return e.candidate_pair.nominated; }));
    EXPECT_TRUE(first<rb::TransportStats>(
        *list, [](const auto& e) { return e.transport.dtls_state == rb::DtlsTransportState::connected; }));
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
