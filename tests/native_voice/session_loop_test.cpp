// A joined session on the virtual clock: the page's commands reach the room as mute, enable and
// subscribe calls; the watchdogs; room events; publication upkeep; devices; stalls.
#include <gtest/gtest.h>

#include "rtc_glue/src/audio_path.h"
#include "src/native_voice/capture_guards.h"
#include "src/native_voice/commands.h"
#include "tests/native_voice/fake_platform.h"

namespace {

using namespace voice_test;
namespace ev = quorin::records::voice_event;

room::Participant anna() {
  room::Participant p;
  p.identity = "anna";
  p.publications = {{"TR_anna", "microphone", room::TrackSource::microphone}};
  return p;
}

class SessionLoop : public testing::Test {
 protected:
  void SetUp() override {
    session_clock::use_virtual();
    physical_admission::reset_for_test(0);
    platform->script.remotes = {anna()};
    platform->script.permission = room::Permission{.can_subscribe = true, .can_publish = true};
  }
  void TearDown() override {
    if (session) {
      auto stopped = std::async(std::launch::async, [&] { return stop_session(*session, 5s); });
      drive([&] { return ready(stopped); }, 20s, 10ms);
      session.reset();
    }
    session_clock::use_real();
    physical_admission::reset_for_test(0);
  }

  void join(SessionConfig c = {}) {
    auto started = start_on_virtual_clock(std::move(c), platform, events.sink());
    ASSERT_TRUE(started) << started.error();
    session = std::move(*started);
    auto joined = platform->joined_room();
    ASSERT_TRUE(joined);
    room_ = joined.get();  // the room belongs to the session's runtime: never kept beyond it
    track = room_->last_track;
    platform->calls->take();
  }

  // Lets the loop take what is queued (the clock stands still).
  void settle() { std::this_thread::sleep_for(30ms); }

  // Moves the clock on second by second.
  void pass(Duration d) {
    for (Duration gone{}; gone < d; gone += 250ms) {
      session_clock::advance(250ms);
      std::this_thread::sleep_for(2ms);
    }
    settle();
  }

  template <class Kind>
  std::size_t count() {
    return events.of<Kind>().size();
  }

  bool ended_with(const std::string& reason) {
    return eventually([&] {
      auto gone = events.of<ev::Disconnected>();
      return !gone.empty() && gone.back().reason == reason && !events.of<ev::Ended>().empty();
    });
  }

  std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>();
  Events events;
  std::unique_ptr<NativeSession> session;
  FakeRoom* room_ = nullptr;
  std::shared_ptr<FakeTrack> track;
};

TEST_F(SessionLoop, MicrophoneGateAndDeafenReachTheRoom) {
  join();
  ASSERT_TRUE(track);
  ASSERT_TRUE(set_mic(*session->commands, false));
  settle();
  EXPECT_TRUE(track->muted());
  ASSERT_TRUE(set_mic(*session->commands, true));
  settle();
  EXPECT_FALSE(track->muted());
  EXPECT_TRUE(track->media_enabled());
  ASSERT_TRUE(set_gate(*session->commands, false));
  settle();
  EXPECT_FALSE(track->muted());
  EXPECT_FALSE(track->media_enabled()) << "a closed gate keeps the track unmuted without media";

  room_->push(room::TrackSubscribed{"anna", {"TR_anna", "microphone", room::TrackSource::microphone}, {}, {}});
  settle();
  EXPECT_TRUE(platform->calls->contains("volume TR_anna 1.000000"));
  ASSERT_TRUE(set_deafen(*session->commands, true));
  settle();
  EXPECT_TRUE(platform->calls->contains("enabled anna TR_anna false"));
  EXPECT_TRUE(platform->calls->contains("subscribe anna TR_anna false"));
  platform->calls->take();
  ASSERT_TRUE(set_deafen(*session->commands, false));
  settle();
  EXPECT_TRUE(platform->calls->contains("enabled anna TR_anna true"));

  ASSERT_TRUE(set_peer_volume(*session->commands, "anna", 2.0F, false));
  settle();
  EXPECT_FLOAT_EQ(rtc_glue::AudioPath::process().playout_gain(), 2.0F) << "the loudest peer sets the playout gain";
  ASSERT_TRUE(set_peer_volume(*session->commands, "anna", 0.0F, false));
  settle();
  EXPECT_TRUE(platform->calls->contains("subscribe anna TR_anna false")) << "nobody hears a peer at volume 0";
  EXPECT_EQ(set_peer_volume(*session->commands, "boris", 1.0F, false).error(), "native peer is no longer present");
}

TEST_F(SessionLoop, PageSilenceMutesAtFifteenAndEndsAtFortyFive) {
  join();
  pass(14s);
  EXPECT_EQ(count<ev::MicMuted>(), 0U);
  pass(2s);
  ASSERT_EQ(count<ev::MicMuted>(), 1U);
  EXPECT_TRUE(events.of<ev::MicMuted>()[0].muted);
  EXPECT_EQ(events.of<ev::MicMuted>()[0].by, ev::MuteSource::watchdog);
  EXPECT_TRUE(track->muted());
  ASSERT_TRUE(heartbeat(*session->commands, false));
  settle();
  ASSERT_EQ(count<ev::MicMuted>(), 2U);
  EXPECT_FALSE(events.of<ev::MicMuted>()[1].muted);
  EXPECT_FALSE(track->muted());
  pass(46s);
  EXPECT_TRUE(ended_with("PageGone"));
}

TEST_F(SessionLoop, ASlowPageHasSeventyFiveAndTwoHundredTwentyFive) {
  join();
  ASSERT_TRUE(heartbeat(*session->commands, true));
  settle();
  pass(74s);
  EXPECT_EQ(count<ev::MicMuted>(), 0U);
  pass(2s);
  EXPECT_EQ(count<ev::MicMuted>(), 1U);
  pass(140s);
  EXPECT_EQ(count<ev::Disconnected>(), 0U);
  pass(10s);
  EXPECT_TRUE(ended_with("PageGone"));
}

TEST_F(SessionLoop, AClockJumpOnlyRebases) {
  join();
  pass(10s);
  session_clock::advance(60s);
  pass(2s);
  EXPECT_EQ(count<ev::MicMuted>(), 0U);
  EXPECT_EQ(count<ev::Disconnected>(), 0U);
  pass(10s);
  EXPECT_EQ(count<ev::MicMuted>(), 0U) << "the silence is counted from the jump";
}

TEST_F(SessionLoop, AMicrophoneSwitchedOffIsNotWatched) {
  join();
  ASSERT_TRUE(set_mic(*session->commands, false));
  settle();
  pass(20s);
  EXPECT_EQ(count<ev::MicMuted>(), 0U);
}

TEST_F(SessionLoop, AReconnectionPastTwentySecondsEnds) {
  join();
  room_->push(room_event::Reconnecting{});
  settle();
  EXPECT_EQ(count<ev::Reconnecting>(), 1U);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(heartbeat(*session->commands, false));
    pass(5s);
  }
  EXPECT_EQ(count<ev::Disconnected>(), 0U);
  pass(2s);
  EXPECT_TRUE(ended_with("ReconnectTimeout"));
}

TEST_F(SessionLoop, TheRoomsReasonIsThePagesReason) {
  join();
  room_->push(room::Disconnected{"ParticipantRemoved", ""});
  EXPECT_TRUE(ended_with("ParticipantRemoved"));
}

TEST_F(SessionLoop, AnInvalidSpeakerListEnds) {
  join();
  room_->push(room::ActiveSpeakersChanged{{"anna"}});
  settle();
  EXPECT_EQ(events.of<ev::Speakers>().at(0).identities, std::vector<std::string>{"anna"});
  room_->push(room::ActiveSpeakersChanged{{"~a"}});
  EXPECT_TRUE(ended_with("Некорректный состав участников голосовой комнаты"));
}

TEST_F(SessionLoop, AGrantRevokeMutesAndARestoreRepublishes) {
  join();
  room_->set_permission(room::Permission{.can_publish = false});
  room_->push(room::PermissionChanged{"me", true, {}});
  ASSERT_TRUE(eventually([&] { return count<ev::MicMuted>() > 0; }));
  settle();
  ASSERT_EQ(count<ev::MicMuted>(), 1U);
  EXPECT_TRUE(events.of<ev::MicMuted>()[0].muted);
  EXPECT_EQ(events.of<ev::MicMuted>()[0].by, ev::MuteSource::server);
  EXPECT_TRUE(eventually([&] { return platform->calls->contains("unpublish TR_mic1"); }));
  room_->set_permission(room::Permission{.can_publish = true});
  room_->push(room::PermissionChanged{"me", true, {}});
  pass(2s);
  ASSERT_EQ(count<ev::MicMuted>(), 2U);
  EXPECT_FALSE(events.of<ev::MicMuted>()[1].muted);
  EXPECT_TRUE(eventually([&] { return platform->calls->contains("publish dtx=true"); }));
}

TEST_F(SessionLoop, ARemovedPublicationIsRepublishedAfterTenSeconds) {
  join();
  room_->push(room_event::OwnPublicationRemoved{"TR_mic1"});
  settle();
  ASSERT_TRUE(heartbeat(*session->commands, false));
  pass(9s);
  EXPECT_FALSE(platform->calls->contains("publish dtx=true"));
  pass(2s);
  EXPECT_TRUE(eventually([&] { return platform->calls->contains("publish dtx=true"); }));
}

TEST_F(SessionLoop, TheMicrophoneComesFromTheDeviceModule) {
  join();
  EXPECT_EQ(room_->device_tracks.load(), 1);
  EXPECT_EQ(room_->native_tracks.load(), 0);
}

TEST_F(SessionLoop, ATestToneFeedsTheMicrophoneFromANativeSource) {
  SessionConfig tone;
  tone.tone_hz = 440.0F;
  tone.tone_pulse_ms = 255;
  join(tone);
  EXPECT_EQ(room_->native_tracks.load(), 1);
  EXPECT_EQ(room_->device_tracks.load(), 0);
  pass(1s);  // the feed runs beside the loop until the stop aborts it
}

TEST_F(SessionLoop, AListenerJoinsWithoutPublishing) {
  platform->script.permission =
      room::Permission{.can_publish = true, .can_publish_sources = {room::TrackSource::camera}};
  join();
  EXPECT_FALSE(track);
  ASSERT_EQ(count<ev::ListenOnly>(), 1U);
  EXPECT_EQ(events.of<ev::ListenOnly>()[0].reason, "нет права говорить в этой комнате");
}

TEST_F(SessionLoop, StatisticsCarryTheSessionPart) {
  join();
  room_->stats_report.publisher = {
      {{"type", "outbound-rtp"}, {"kind", "audio"}, {"ssrc", 1234}, {"packetsSent", 250}, {"bytesSent", 9000}}};
  auto stats = std::async(std::launch::async, [&] { return query_stats(*session->commands, 2s); });
  ASSERT_TRUE(eventually([&] { return ready(stats); }));
  auto answer = stats.get();
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->packets_sent, 250U);
  EXPECT_EQ(answer->outbound_ssrc, 1234U);
  EXPECT_EQ(answer->remote_participants, 1U);
  EXPECT_FALSE(answer->listen_only);
  EXPECT_EQ(answer->connection, quorin::records::RoomConnection::connected);
}

TEST_F(SessionLoop, AReceiveTrackGetsItsFloorAtSubscriptionAndALossyLineFromTheSamples) {
  join();
  room_->set_track_id("TR_anna", "t-anna");
  room_->push(room::TrackSubscribed{"anna", {"TR_anna", "microphone", room::TrackSource::microphone}, {}, {}});
  settle();
  EXPECT_TRUE(platform->calls->contains("floor TR_anna 20"));
  std::uint64_t received = 0, lost = 0;
  for (int i = 0; i < 3; ++i) {
    received += 95, lost += 5;
    room_->set_stats({{},
                      nlohmann::json::array({{{"type", "inbound-rtp"},
                                              {"kind", "audio"},
                                              {"ssrc", 9},
                                              {"trackIdentifier", "t-anna"},
                                              {"packetsReceived", received},
                                              {"packetsLost", lost},
                                              {"totalSamplesReceived", received * 960}}})});
    ASSERT_TRUE(heartbeat(*session->commands, false));
    pass(2s);
  }
  EXPECT_TRUE(eventually([&] { return platform->calls->contains("floor TR_anna 45"); }));
}

TEST_F(SessionLoop, ACaptureStallRestartsOnceAndReportsOnce) {
  join();
  room_->stats_report.publisher = {{{"type", "outbound-rtp"}, {"kind", "audio"}, {"ssrc", 1}, {"packetsSent", 0}}};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(heartbeat(*session->commands, false));
    pass(2s);
  }
  EXPECT_TRUE(platform->calls->contains("restart recording mic-1"));
  EXPECT_EQ(count<ev::CaptureStalled>(), 1U);
}

}  // namespace
