// A joined session on the virtual clock: the page's commands reach the room as mute, enable and
// subscribe calls; the watchdogs; room events; publication upkeep; devices; stalls.
#include <gtest/gtest.h>

#include "rtc_glue/src/audio_path.h"
#include "src/native_voice/capture_guards.h"
#include "src/native_voice/session_senders.h"
#include "tests/native_voice/fake_platform.h"
#include "tests/support/stats_entries.h"

namespace {

using namespace voice_test;
namespace ev = quorin::records::voice_event;

// The one remote peer scripted for these joins. The call texts the tests look for are built from
// this identity and sid, as in "subscribe anna TR_anna false", so changing either here breaks
// those checks.
room::Participant anna() {
  room::Participant p;
  p.identity = "anna";
  p.publications = {{"TR_anna", "microphone", room::TrackSource::microphone}};
  return p;
}

// Fixture for a session that has already joined. A test calls join(), then sends commands, pushes
// room events or moves the clock, and reads the results from the platform's call log, the fake
// track and the collected events. The session works on threads of its own, so a result is waited
// for with eventually() or commands_taken() before it is checked.
class SessionLoop : public testing::Test {
 protected:
  void SetUp() override {
    // The clock turns virtual before a session exists, so its time limits run only as far as a
    // test moves the clock. The admission is process-wide and is reset too, or a claim left by an
    // earlier test could refuse this join.
    session_clock::use_virtual();
    physical_admission::reset_for_test(0);
    platform->script.remotes = {anna()};
    platform->script.permission = room::Permission{.can_subscribe = true, .can_publish = true};
  }
  void TearDown() override {
    if (session) {
      // The stop may wait on the virtual clock, which stands still unless somebody moves it. So it
      // runs on its own thread while this one drives the clock.
      auto stopped = std::async(std::launch::async, [&] { return stop_session(*session, 5s); });
      drive([&] { return ready(stopped); }, 20s, 10ms);
      // The session is dropped while the clock is still virtual and before the admission is reset,
      // so nothing of it outlives the state it was started with.
      session.reset();
    }
    session_clock::use_real();
    physical_admission::reset_for_test(0);
  }

  // Starts a session and keeps what the tests need of its room. A test that changes the script,
  // such as the permission, has to do so before this call.
  void join(SessionConfig c = {}) {
    auto started = start_on_virtual_clock(std::move(c), platform, events.sink());
    ASSERT_TRUE(started) << started.error();
    session = std::move(*started);
    auto joined = platform->joined_room();
    ASSERT_TRUE(joined);
    room_ = joined.get();  // the room belongs to the session's runtime: never kept beyond it
    // Null when the session joined as a listener, because no microphone track was made then.
    track = room_->last_track;
    // Empties the log of the join's own calls. Its first "publish dtx=..." would otherwise satisfy
    // the later checks that wait for a republication.
    platform->calls->take();
  }

  // Whether the loop has taken every command sent before: it answers the device query only after
  // them (the clock stands still, so the query waits for the answer, not for a time).
  bool commands_taken() {
    // The result is false as well when the session refuses the query or ends instead of answering,
    // so the tests assert on it.
    auto answered = std::async(std::launch::async, [&] { return query_devices(*session->commands, 10s); });
    return eventually([&] { return ready(answered); }, 10s) && answered.get().has_value();
  }

  // Whether the room has been asked `call`, within a bound of seconds.
  bool called(const std::string& call) {
    // Searches everything logged since the last take(). A text that an earlier phase may already
    // have logged needs a take() in between, or the old call passes for the new one.
    return eventually([&] { return platform->calls->contains(call); }, 10s);
  }

  // Moves the clock on second by second.
  void pass(Duration d) {
    // Time moves in steps of 250 ms with a real pause of 2 ms after each, so the session's threads
    // get to run in between: pass(14s) makes 56 steps. One large advance would be treated as a
    // clock jump instead, as AClockJumpOnlyRebases shows.
    for (Duration gone{}; gone < d; gone += 250ms) {
      session_clock::advance(250ms);
      std::this_thread::sleep_for(2ms);
    }
  }

  // Counts over the fixture's whole life: neither SetUp nor TearDown clears the events. Tests that
  // restart the session inside a loop therefore compare with a count taken beforehand.
  template <class Kind>
  std::size_t count() {
    return events.of<Kind>().size();
  }
  // Waits until the session has sent exactly `n` events of a kind.
  template <class Kind>
  bool counted(std::size_t n) {
    // The number is the total so far, not an increase: a second mute event is awaited with 2, not
    // with 1.
    return eventually([&] { return count<Kind>() == n; });
  }

  // Looks at the latest Disconnected and also wants an Ended, so a reason that was reported
  // without the session finishing does not pass.
  bool ended_with(const std::string& reason) {
    return eventually([&] {
      auto gone = events.of<ev::Disconnected>();
      return !gone.empty() && gone.back().reason == reason && !events.of<ev::Ended>().empty();
    });
  }

  // Shared with the session and kept across a TearDown and SetUp inside one test, so script
  // changes and logged calls carry over into the next session there.
  std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>();
  Events events;
  std::unique_ptr<NativeSession> session;
  FakeRoom* room_ = nullptr;
  // The track the microphone had at the join. It is not updated on a republication, so a test can
  // compare it with room_->last_track to tell the old track from the new one.
  std::shared_ptr<FakeTrack> track;
};

TEST_F(SessionLoop, MicrophoneGateAndDeafenReachTheRoom) {
  join();
  ASSERT_TRUE(track);
  ASSERT_TRUE(set_mic(*session->commands, false));
  ASSERT_TRUE(commands_taken());
  EXPECT_TRUE(track->muted());
  ASSERT_TRUE(set_mic(*session->commands, true));
  ASSERT_TRUE(commands_taken());
  EXPECT_FALSE(track->muted());
  EXPECT_TRUE(track->media_enabled());
  ASSERT_TRUE(set_gate(*session->commands, false));
  ASSERT_TRUE(commands_taken());
  EXPECT_FALSE(track->muted());
  EXPECT_FALSE(track->media_enabled()) << "a closed gate keeps the track unmuted without media";

  // The test plays the room's part here: the subscription event makes the session apply the peer's
  // volume, which the fake logs with six decimals.
  room_->push(room::TrackSubscribed{"anna", {"TR_anna", "microphone", room::TrackSource::microphone}, {}, {}});
  EXPECT_TRUE(called("volume TR_anna 1.000000"));
  ASSERT_TRUE(set_deafen(*session->commands, true));
  ASSERT_TRUE(commands_taken());
  EXPECT_TRUE(called("enabled anna TR_anna false"));
  EXPECT_TRUE(called("subscribe anna TR_anna false"));
  // "volume TR_anna 1.000000" is already in the log from the first subscription. Without this the
  // check after the second one would pass on the old entry.
  platform->calls->take();
  ASSERT_TRUE(set_deafen(*session->commands, false));
  ASSERT_TRUE(commands_taken());
  EXPECT_TRUE(called("enabled anna TR_anna true"));
  EXPECT_TRUE(called("subscribe anna TR_anna true")) << "undeafened, the peer is heard again";
  room_->push(room::TrackSubscribed{"anna", {"TR_anna", "microphone", room::TrackSource::microphone}, {}, {}});
  ASSERT_TRUE(called("volume TR_anna 1.000000"));

  ASSERT_TRUE(set_peer_volume(*session->commands, "anna", 2.0F, false));
  ASSERT_TRUE(commands_taken());
  EXPECT_FLOAT_EQ(quorin::rtc_glue::AudioPath::process().playout_gain(), 2.0F)
      << "the loudest peer sets the playout gain";
  // Volume 0 is more than silence: the session unsubscribes from the peer, so raising the volume
  // again has to subscribe anew.
  ASSERT_TRUE(set_peer_volume(*session->commands, "anna", 0.0F, false));
  ASSERT_TRUE(commands_taken());
  EXPECT_TRUE(called("subscribe anna TR_anna false")) << "nobody hears a peer at volume 0";
  // Drops the "subscribe anna TR_anna true" left by the undeafening, so the check below can be met
  // only by the return from volume 0.
  platform->calls->take();
  ASSERT_TRUE(set_peer_volume(*session->commands, "anna", 1.0F, false));
  ASSERT_TRUE(commands_taken());
  EXPECT_TRUE(called("subscribe anna TR_anna true")) << "back from volume 0, the peer is heard";
  // Refused by the sender itself with an error, since boris is not among the room's peers.
  EXPECT_EQ(set_peer_volume(*session->commands, "boris", 1.0F, false).error(), "native peer is no longer present");
}

// The page is silent from the join on. At 14 s nothing has happened; at 16 s the 15 s limit has
// passed and the watchdog mutes. A heartbeat lifts that mute by itself, without a microphone
// command, and 46 s of new silence then exceeds the 45 s limit and ends the session.
TEST_F(SessionLoop, PageSilenceMutesAtFifteenAndEndsAtFortyFive) {
  join();
  pass(14s);
  EXPECT_EQ(count<ev::MicMuted>(), 0U);
  pass(2s);
  ASSERT_TRUE(counted<ev::MicMuted>(1U));
  EXPECT_TRUE(events.of<ev::MicMuted>()[0].muted);
  EXPECT_EQ(events.of<ev::MicMuted>()[0].by, ev::MuteSource::watchdog);
  EXPECT_TRUE(eventually([&] { return track->muted(); }, 10s));
  ASSERT_TRUE(heartbeat(*session->commands, false));
  ASSERT_TRUE(commands_taken());
  ASSERT_TRUE(counted<ev::MicMuted>(2U));
  EXPECT_FALSE(events.of<ev::MicMuted>()[1].muted);
  EXPECT_FALSE(track->muted());
  pass(46s);
  EXPECT_TRUE(ended_with("PageGone"));
}

TEST_F(SessionLoop, ASlowPageHasSeventyFiveAndTwoHundredTwentyFive) {
  join();
  // The true flag marks the page as slow and selects the longer limits. Silence counted from here:
  // 74 s gives no mute, 76 s gives one, 216 s is still short of 225 s, and 226 s ends the session.
  ASSERT_TRUE(heartbeat(*session->commands, true));
  ASSERT_TRUE(commands_taken());
  pass(74s);
  EXPECT_EQ(count<ev::MicMuted>(), 0U);
  pass(2s);
  EXPECT_TRUE(counted<ev::MicMuted>(1U));
  pass(140s);
  EXPECT_EQ(count<ev::Disconnected>(), 0U);
  pass(10s);
  EXPECT_TRUE(ended_with("PageGone"));
}

TEST_F(SessionLoop, AClockJumpOnlyRebases) {
  join();
  pass(10s);
  // A single advance of a minute, unlike the small steps of pass(). Counted as silence it would
  // make 10 + 60 + 2 = 72 s, well beyond the 45 s that end a session.
  session_clock::advance(60s);
  pass(2s);
  EXPECT_EQ(count<ev::MicMuted>(), 0U);
  EXPECT_EQ(count<ev::Disconnected>(), 0U);
  // Now 12 s after the jump, under the limit of 15 s. Had the 10 s before the jump been kept, the
  // silence would be 22 s and the microphone would be muted by now.
  pass(10s);
  EXPECT_EQ(count<ev::MicMuted>(), 0U) << "the silence is counted from the jump";
}

TEST_F(SessionLoop, AMicrophoneSwitchedOffIsNotWatched) {
  join();
  ASSERT_TRUE(set_mic(*session->commands, false));
  ASSERT_TRUE(commands_taken());
  // Past the 15 s mute limit but short of the 45 s end, so a missing mute can only come from the
  // microphone being off already.
  pass(20s);
  EXPECT_EQ(count<ev::MicMuted>(), 0U);
}

TEST_F(SessionLoop, AReconnectionPastTwentySecondsEnds) {
  join();
  room_->push(room_event::Reconnecting{});
  EXPECT_TRUE(counted<ev::Reconnecting>(1U));
  // A heartbeat every 5 s keeps the page's own watchdog out of the picture. The four rounds reach
  // 20 s without an end, and the 2 s after them cross the reconnection limit.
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
  // A valid list first, which shows that it is the content of the second list that ends the
  // session and not the event itself.
  room_->push(room::ActiveSpeakersChanged{{"anna"}});
  ASSERT_TRUE(eventually([&] { return count<ev::Speakers>() > 0; }, 10s));
  EXPECT_EQ(events.of<ev::Speakers>().at(0).identities, std::vector<std::string>{"anna"});
  // Identities may carry the suffix "~a", which is cut off to get the peer's name. Here nothing is
  // left in front of it, so the list names nobody and is invalid.
  room_->push(room::ActiveSpeakersChanged{{"~a"}});
  EXPECT_TRUE(ended_with("Некорректный состав участников голосовой комнаты"));
}

// DTX is wished for only without the echo canceller; these sessions publish with it.
SessionConfig without_echo_canceller() {
  SessionConfig c;
  // Sessions started with this config log "publish dtx=true", those from a plain join() "publish
  // dtx=false". The texts the tests wait for depend on it.
  c.echo_cancellation = false;
  return c;
}

TEST_F(SessionLoop, AGrantRevokeMutesAndARestoreRepublishes) {
  join(without_echo_canceller());
  // The room's grant changes before the event is pushed. The event is the same for the revoke and
  // the restore, so the session can tell them apart only by the permission it reads from the room,
  // and in the other order it could still read the old one.
  room_->set_permission(room::Permission{.can_publish = false});
  room_->push(room::PermissionChanged{"me", true, {}});
  ASSERT_TRUE(eventually([&] { return count<ev::MicMuted>() > 0; }));
  // Waiting for the first event alone would miss a duplicate. Once the loop has taken one more
  // command, the count has to be exactly one.
  ASSERT_TRUE(commands_taken());
  ASSERT_EQ(count<ev::MicMuted>(), 1U);
  EXPECT_TRUE(events.of<ev::MicMuted>()[0].muted);
  EXPECT_EQ(events.of<ev::MicMuted>()[0].by, ev::MuteSource::server);
  EXPECT_TRUE(eventually([&] { return platform->calls->contains("unpublish TR_mic1"); }));
  room_->set_permission(room::Permission{.can_publish = true});
  room_->push(room::PermissionChanged{"me", true, {}});
  pass(2s);
  ASSERT_TRUE(counted<ev::MicMuted>(2U));
  EXPECT_FALSE(events.of<ev::MicMuted>()[1].muted);
  EXPECT_TRUE(eventually([&] { return platform->calls->contains("publish dtx=true"); }));
}

TEST_F(SessionLoop, TheRoomsMuteOfTheLiveMicrophoneHoldsUntilTheRoomUnmutes) {
  join();
  // Set on the fake without an event, so the session has to find the mute by looking at its track.
  // The heartbeat below gives the loop a turn in which to look.
  track->muted_ = true;  // the room muted it
  ASSERT_TRUE(heartbeat(*session->commands, false));
  ASSERT_TRUE(commands_taken());
  ASSERT_TRUE(counted<ev::MicMuted>(1U));
  EXPECT_TRUE(events.of<ev::MicMuted>()[0].muted);
  EXPECT_EQ(events.of<ev::MicMuted>()[0].by, ev::MuteSource::server);
  EXPECT_FALSE(track->media_enabled());
  // Both page commands that would normally bring the sound back are tried. Neither may unmute the
  // track or send a further MicMuted event.
  ASSERT_TRUE(set_mic(*session->commands, true));
  ASSERT_TRUE(set_gate(*session->commands, true));
  ASSERT_TRUE(commands_taken());
  EXPECT_TRUE(track->muted()) << "the page cannot take back the room's mute";
  EXPECT_EQ(count<ev::MicMuted>(), 1U);

  // The track's state changes before the event that reports it, so the loop finds an unmuted track
  // when it handles the event.
  track->muted_ = false;
  room_->push(room::TrackMuted{"me", "TR_mic1", false, true});
  ASSERT_TRUE(counted<ev::MicMuted>(2U));
  EXPECT_FALSE(events.of<ev::MicMuted>()[1].muted);
  EXPECT_TRUE(eventually([&] { return !track->muted(); }, 10s));
  EXPECT_TRUE(eventually([&] { return track->media_enabled(); }, 10s));
}

TEST_F(SessionLoop, TheRoomsMuteLandingAsThePageSwitchesIsKept) {
  const std::pair<const char*, std::function<Outcome(SessionHandle&)>> commands[] = {
      {"microphone", [](SessionHandle& h) { return set_mic(h, true); }},
      {"gate", [](SessionHandle& h) { return set_gate(h, true); }},
  };
  for (const auto& [what, command] : commands) {
    SCOPED_TRACE(what);
    // Each command gets a fresh session. TearDown does nothing to a session on the first pass, as
    // none exists yet. The events survive the restart, hence the count taken before the join.
    TearDown();
    SetUp();
    const auto mutes = count<ev::MicMuted>();
    join();
    // The command therefore has to look at the track again itself. If it relied on the look at the
    // loop's head, switching the microphone on would undo the room's mute unnoticed.
    track->room_mutes_after_look = 1;  // after the loop head's look, before the command's
    ASSERT_TRUE(command(*session->commands));
    ASSERT_TRUE(commands_taken());
    EXPECT_TRUE(track->muted());
    ASSERT_TRUE(counted<ev::MicMuted>(mutes + 1));
    EXPECT_EQ(events.of<ev::MicMuted>().back().by, ev::MuteSource::server);
  }
}

TEST_F(SessionLoop, AMuteOfATrackThePublicationNoLongerSendsIsNotTheRooms) {
  join();
  // TR_mic1 now sends a different track. The session's old track is muted next, but since the
  // publication does not send it, that mute is not reported as the server's.
  room_->set_locals(
      {{{"TR_mic1", "microphone", room::TrackSource::microphone}, std::make_shared<FakeTrack>(platform->calls)}});
  track->muted_ = true;
  ASSERT_TRUE(heartbeat(*session->commands, false));
  ASSERT_TRUE(commands_taken());
  EXPECT_EQ(count<ev::MicMuted>(), 0U);
}

TEST_F(SessionLoop, TheRoomsMuteOfARepublishInFlightIsTakenBeforeItsResult) {
  join();
  // The publish call gets no answer, so the republication stays in flight for the rest of the test
  // and the session has to learn of the mute without a result.
  room_->set_publish(Answer::hang);
  room_->push(room_event::OwnPublicationRemoved{"TR_mic1"});
  // Media going off shows that the loop has handled the removal. The ten-second wait starts there,
  // so moving the clock earlier could leave it short.
  ASSERT_TRUE(eventually([&] { return !track->media_enabled(); }, 10s));
  // Restarts the count of the page's silence, so the 11 s that follow stay below the 15 s mute and
  // the only MicMuted event is the room's.
  ASSERT_TRUE(heartbeat(*session->commands, false));
  pass(11s);
  ASSERT_TRUE(eventually([&] { return platform->calls->contains("publish dtx=false"); }));
  auto republished = room_->last_track;
  ASSERT_NE(republished, track);
  // The room already lists the new publication under its own sid, while the session still waits
  // for the publish to return.
  room_->set_locals({{{"TR_mic2", "microphone", room::TrackSource::microphone}, republished}});
  republished->muted_ = true;
  room_->push(room::TrackMuted{"me", "TR_mic2", true, true});
  ASSERT_TRUE(counted<ev::MicMuted>(1U));
  EXPECT_EQ(events.of<ev::MicMuted>()[0].by, ev::MuteSource::server);
  EXPECT_TRUE(eventually([&] { return !republished->media_enabled(); }, 10s));
}

TEST_F(SessionLoop, ARemovedPublicationIsRepublishedAfterTenSeconds) {
  join(without_echo_canceller());
  room_->push(room_event::OwnPublicationRemoved{"TR_mic1"});
  ASSERT_TRUE(eventually([&] { return !track->media_enabled(); }, 10s));
  ASSERT_TRUE(heartbeat(*session->commands, false));
  // At 9 s there is no new publication yet; at 11 s the ten-second wait is over.
  pass(9s);
  EXPECT_FALSE(platform->calls->contains("publish dtx=true"));
  pass(2s);
  EXPECT_TRUE(eventually([&] { return platform->calls->contains("publish dtx=true"); }));
}

// DTX is wished for only while the microphone is on and the gate is open. A change of that wish is
// applied to the live publication with a dtx call, and no publish may appear.
TEST_F(SessionLoop, TheDtxWishFollowsTheMicrophoneInPlace) {
  join(without_echo_canceller());
  struct Step {
    const char* what;
    std::function<Outcome(SessionHandle&)> command;
    const char* call;  // none: no change reaches the room
  };
  // Each step starts from the state the previous one left, so the order matters. With the gate
  // closed, switching the microphone off changes nothing; opening the gate with the microphone off
  // still gives no wish, so neither step may log a dtx call.
  const Step steps[] = {
      {"gate closed", [](SessionHandle& h) { return set_gate(h, false); }, "dtx TR_mic1 false"},
      {"microphone off, gate still closed", [](SessionHandle& h) { return set_mic(h, false); }, nullptr},
      {"gate open, microphone off", [](SessionHandle& h) { return set_gate(h, true); }, nullptr},
      {"microphone on", [](SessionHandle& h) { return set_mic(h, true); }, "dtx TR_mic1 true"},
      {"microphone off", [](SessionHandle& h) { return set_mic(h, false); }, "dtx TR_mic1 false"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(step.command(*session->commands));
    ASSERT_TRUE(commands_taken());
    // Taking the calls also empties the log, so each step is judged by its own calls.
    auto calls = platform->calls->take();
    const auto dtx_calls = std::ranges::count_if(calls, [](const auto& c) { return c.starts_with("dtx "); });
    if (step.call) {
      EXPECT_EQ(dtx_calls, 1);
      EXPECT_NE(std::ranges::find(calls, step.call), calls.end());
    } else {
      EXPECT_EQ(dtx_calls, 0);
    }
    EXPECT_FALSE(std::ranges::any_of(calls, [](const auto& c) { return c.starts_with("publish"); }))
        << "the publication stays";
  }
}

// A publication made with DTX is not kept once the echo canceller is on: it is unpublished and a
// new one without DTX takes its place.
TEST_F(SessionLoop, TheEchoCancellerOnADtxPublicationRepublishesOnceWithoutDtx) {
  join(without_echo_canceller());
  auto old_track = track;
  const quorin::records::MicSettings settings;  // the echo canceller on
  ASSERT_TRUE(set_processing(*session->commands, settings));
  ASSERT_TRUE(eventually([&] { return platform->calls->contains("publish dtx=false"); }));
  // Gives the loop time to republish a second time if it were going to; the count below would then
  // be 2.
  pass(3s);
  auto calls = platform->calls->take();
  // Both positions come from the same list of calls, so comparing the iterators compares the order
  // in which the room was asked.
  const auto unpublished = std::ranges::find(calls, "unpublish TR_mic1");
  const auto published = std::ranges::find(calls, "publish dtx=false");
  ASSERT_NE(unpublished, calls.end());
  EXPECT_LT(unpublished, published) << "the old publication is taken down first";
  // An "unpublish" entry is not counted, because the text has to start with "publish".
  EXPECT_EQ(std::ranges::count_if(calls, [](const auto& c) { return c.starts_with("publish"); }), 1)
      << "once, not again while the new publication lives";
  EXPECT_TRUE(old_track->muted());
  ASSERT_NE(room_->last_track, old_track);
  EXPECT_FALSE(room_->last_track->muted());
  auto stats = std::async(std::launch::async, [&] { return query_stats(*session->commands, 2s); });
  ASSERT_TRUE(eventually([&] { return ready(stats); }));
  // The swap must not leave the session marked as a listener, although it was without a
  // publication for a moment.
  EXPECT_FALSE(stats.get()->listen_only);
  EXPECT_EQ(count<ev::CaptureFailed>(), 0U);
}

// If the old publication cannot be confirmed as taken down, a new one would stand beside it. The
// session reports a capture failure and ends instead, whether the room refuses or does not answer.
TEST_F(SessionLoop, AFailedTakeDownOfTheDtxPublicationEndsWithoutANewOne) {
  for (auto answer : {Answer::fail, Answer::hang}) {
    SCOPED_TRACE(answer == Answer::fail ? "refused" : "hangs");
    TearDown();
    SetUp();
    platform->script.unpublish = answer;
    // Totals from the earlier pass are still in the events, so each pass expects one more than it
    // began with.
    const auto failures = count<ev::CaptureFailed>(), ends = count<ev::Ended>();
    join(without_echo_canceller());
    const quorin::records::MicSettings settings;  // the echo canceller on
    ASSERT_TRUE(set_processing(*session->commands, settings));
    ASSERT_TRUE(eventually([&] { return platform->calls->contains("unpublish TR_mic1"); }));
    // A refusal comes back at once, but a call that hangs is given up only by a time limit, which
    // falls within these 3 s.
    pass(3s);
    ASSERT_TRUE(eventually([&] { return count<ev::CaptureFailed>() == failures + 1; }));
    EXPECT_EQ(events.of<ev::CaptureFailed>().back().reason, "native voice operation failed");
    EXPECT_TRUE(eventually([&] { return count<ev::Ended>() == ends + 1; }));
    EXPECT_FALSE(platform->calls->contains("publish dtx=false"));
  }
}

TEST_F(SessionLoop, TheRoomClientsRepublicationIsAdoptedAndStraysAreTakenDown) {
  join(without_echo_canceller());
  room_->push(room_event::Reconnecting{});
  ASSERT_TRUE(counted<ev::Reconnecting>(1U));
  const room::Publication again{"TR_mic7", "microphone", room::TrackSource::microphone};
  // The room client has moved our own track from TR_mic1 to TR_mic7 by itself. The session takes
  // over the new sid instead of publishing again.
  room_->push(room_event::OwnTrackRepublished{track, "TR_mic1", again});
  auto stray = std::make_shared<FakeTrack>(platform->calls);
  // The room now lists two publications: the adopted one and TR_old, which sends a track that is
  // not ours. After Reconnected the second is muted and unpublished, the first left alone.
  room_->set_locals({{again, track}, {{"TR_old", "microphone", room::TrackSource::microphone}, stray}});
  room_->push(room_event::Reconnected{});
  ASSERT_TRUE(eventually([&] { return count<ev::Reconnected>() == 1; }));
  EXPECT_TRUE(eventually([&] { return platform->calls->contains("unpublish TR_old"); }));
  EXPECT_TRUE(stray->muted());
  EXPECT_FALSE(platform->calls->contains("unpublish TR_mic7"));
  EXPECT_FALSE(platform->calls->contains("publish dtx=true")) << "nothing of our own to publish";
  EXPECT_FALSE(track->muted());

  // The adopted publication is the one followed from now on.
  room_->push(room_event::OwnPublicationRemoved{"TR_mic7"});
  // Reacting to the removal of TR_mic7 proves that the session follows the new sid. The
  // republication then comes after the usual ten seconds.
  ASSERT_TRUE(eventually([&] { return !track->media_enabled(); }, 10s));
  ASSERT_TRUE(heartbeat(*session->commands, false));
  pass(11s);
  EXPECT_TRUE(eventually([&] { return platform->calls->contains("publish dtx=true"); }));
}

TEST_F(SessionLoop, ALateOrForeignRepublicationIsTakenDownUnlessItIsTheCurrentOne) {
  join();
  struct Case {
    const char* what;
    bool own_track;
    const char* replaced;
    const char* sid;
    bool taken_down;
  };
  // What decides is the track. A foreign track is muted and unpublished even though it names our
  // current publication as replaced. Our own track is not unpublished, neither with an unknown
  // predecessor nor under the sid already in use, where that would take down the live microphone.
  const Case cases[] = {
      {"another track", false, "TR_mic1", "TR_foreign", true},
      {"our track replacing a publication we never had", true, "TR_unknown", "TR_late", false},
      {"our track on the current publication", true, "TR_mic1", "TR_mic1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto other = std::make_shared<FakeTrack>(platform->calls);
    room_->push(room_event::OwnTrackRepublished{c.own_track ? std::shared_ptr<MicTrack>(track) : other,
                                                c.replaced,
                                                {c.sid, "microphone", room::TrackSource::microphone}});
    if (c.taken_down) {
      EXPECT_TRUE(called(std::string("unpublish ") + c.sid));
    } else {
      EXPECT_FALSE(platform->calls->contains(std::string("unpublish ") + c.sid));
    }
    // In the cases with our own track the other one is not handed to the session at all, so it has
    // to stay unmuted.
    EXPECT_EQ(other->muted(), !c.own_track) << "a taken-down candidate is muted first";
    EXPECT_FALSE(track->muted()) << "our microphone goes on";
    platform->calls->take();
  }
}

TEST_F(SessionLoop, TheMicrophoneComesFromTheDeviceModule) {
  join();
  EXPECT_EQ(room_->device_tracks.load(), 1);
  EXPECT_EQ(room_->native_tracks.load(), 0);
}

TEST_F(SessionLoop, ATestToneFeedsTheMicrophoneFromANativeSource) {
  SessionConfig tone;
  // A configured tone changes where the microphone track comes from: one native track is made and
  // the device module supplies none, the reverse of the test above.
  tone.tone_hz = 440.0F;
  tone.tone_pulse_ms = 255;
  join(tone);
  EXPECT_EQ(room_->native_tracks.load(), 1);
  EXPECT_EQ(room_->device_tracks.load(), 0);
  pass(1s);  // the feed runs beside the loop until the stop aborts it
}

TEST_F(SessionLoop, AListenerJoinsWithoutPublishing) {
  // Publishing is allowed in general, but the source list names only the camera. The right to
  // speak therefore depends on the microphone being among the permitted sources, not on
  // can_publish alone.
  platform->script.permission =
      room::Permission{.can_publish = true, .can_publish_sources = {room::TrackSource::camera}};
  join();
  EXPECT_FALSE(track);
  ASSERT_EQ(count<ev::ListenOnly>(), 1U);
  EXPECT_EQ(events.of<ev::ListenOnly>()[0].reason, "нет права говорить в этой комнате");
}

TEST_F(SessionLoop, StatisticsCarryTheSessionPart) {
  join();
  // The report is in place before the query is sent. Packet count and ssrc come from it, while the
  // participant count, listen-only flag and connection come from the session itself.
  room_->stats_report.publisher = test_support::stats_entries(nlohmann::json::array(
      {{{"type", "outbound-rtp"}, {"kind", "audio"}, {"ssrc", 1234}, {"packetsSent", 250}, {"bytesSent", 9000}}}));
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
  // Ties the sid TR_anna to the trackIdentifier in the report below. Statistics know a track only
  // by that id.
  room_->set_track_id("TR_anna", "t-anna");
  room_->push(room::TrackSubscribed{"anna", {"TR_anna", "microphone", room::TrackSource::microphone}, {}, {}});
  EXPECT_TRUE(called("floor TR_anna 20"));
  std::uint64_t received = 0, lost = 0;
  for (int i = 0; i < 3; ++i) {
    // The counters are running totals, as in real reports. Each round adds 95 received and 5 lost,
    // a loss of 5 in 100, so the totals end at 285 and 15. Sustained over three samples this lifts
    // the floor from 20 to 45.
    received += 95, lost += 5;
    room_->set_stats(
        {{},
         test_support::stats_entries(nlohmann::json::array({{{"type", "inbound-rtp"},
                                                             {"kind", "audio"},
                                                             {"ssrc", 9},
                                                             {"trackIdentifier", "t-anna"},
                                                             {"packetsReceived", received},
                                                             {"packetsLost", lost},
                                                             {"totalSamplesReceived", received * 960}}}))});
    ASSERT_TRUE(heartbeat(*session->commands, false));
    pass(2s);
  }
  EXPECT_TRUE(eventually([&] { return platform->calls->contains("floor TR_anna 45"); }));
}

TEST_F(SessionLoop, ACaptureStallRestartsOnceAndReportsOnce) {
  join();
  // A live microphone whose packet count stays at 0. The report does not change, so every sample
  // over the next 10 s shows the same stall, yet only one CaptureStalled event may come of it.
  room_->stats_report.publisher = test_support::stats_entries(
      nlohmann::json::array({{{"type", "outbound-rtp"}, {"kind", "audio"}, {"ssrc", 1}, {"packetsSent", 0}}}));
  for (int i = 0; i < 5; ++i) {
    // Keeps the page's watchdog from muting the microphone, which would be a different reason for
    // sending nothing.
    ASSERT_TRUE(heartbeat(*session->commands, false));
    pass(2s);
  }
  EXPECT_TRUE(called("restart recording mic-1"));
  EXPECT_TRUE(counted<ev::CaptureStalled>(1U));
}

}  // namespace
