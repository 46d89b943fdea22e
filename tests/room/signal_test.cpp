// The signal link against the local media room: joining over ws and wss, refusals, the room's
// events and leaving.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/room/runner.h"
#include "tests/room/stand_room.h"

namespace {

using namespace room_test;
using namespace quorin::room;

// Drives a client through a media room process that the whole suite shares, changing the room from
// outside through its admin interface and checking what the client returns or reports.
// SetUpTestSuite starts the process once, while each test gets a new Runner. Whatever a test
// changes in the room therefore stays for the next one, so tests use rooms of their own, wait for
// participants to go, or put a setting back. Event tests pair each admin action with a wait for
// the events it causes, in the order the room sends them.
class SignalTest : public testing::Test {
 protected:
  // The departure delay of 60 s is far longer than the five seconds or so that until_present
  // waits, so a participant that vanishes in that time went because of its leave and not because
  // of the delay.
  static void SetUpTestSuite() { room_ = new StandRoom({"--departure-ms", "60000"}); }
  static void TearDownTestSuite() {
    delete room_;
    room_ = nullptr;
  }
  // Set anew before each test, because the refusals test points the variable at a path that does
  // not exist and a later wss join would fail on it.
  void SetUp() override { ::setenv("SSL_CERT_FILE", room_->ca_file().c_str(), 1); }

  // Waits until the room's state shows the participant as `present` or not.
  static bool until_present(const std::string& room, const std::string& identity, bool present) {
    // 100 looks with 50 ms between them: about five seconds, plus the time of the admin requests.
    for (int i = 0; i < 100; ++i) {
      // participant() gives null for someone absent, so with `present` false a null answer makes
      // true != false and the wait ends.
      if (room_->participant(room, identity).is_null() != present) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  static StandRoom* room_;
  Runner runner_;
};
StandRoom* SignalTest::room_ = nullptr;

TEST_F(SignalTest, JoinsOverPlainAndSecureLinksAndLeavesOnClose) {
  // The second link uses another identity, so its join cannot be confused with the first one's
  // participant in the same room.
  for (const auto& [url, identity] : {std::pair{room_->ws(), "anna"}, std::pair{room_->wss(), "boris"}}) {
    SCOPED_TRACE(url);
    auto room = runner_.join(url, room_->token(identity, "hall"));
    EXPECT_EQ(room->name(), "hall");
    EXPECT_EQ(room->local_participant().identity, identity);
    ASSERT_TRUE(room->local_participant().permission);
    EXPECT_TRUE(room->local_participant().permission->can_publish);
    EXPECT_EQ(room->connection_state(), ConnectionState::connected);
    // Asks the room itself, so the join is confirmed from both ends and not just by the client's
    // own state.
    EXPECT_EQ(room_->participant("hall", identity)["signalConnected"], true);

    runner_.run(room->close());
    EXPECT_EQ(room->connection_state(), ConnectionState::disconnected);
    // The stream ends without a disconnect event: the leave was ours.
    EXPECT_EQ(runner_.run(room->events().next()).has_value(), false);
    // The room heard the leave: the participant is gone long before the departure delay.
    EXPECT_TRUE(until_present("hall", identity, false));
  }
}

TEST_F(SignalTest, RefusalsNameTheirCauseAndNeverTheToken) {
  auto token = room_->token("anna", "hall");
  // The signature's first character: the last one may differ only in unused padding bits.
  auto forged = token;
  // The signature is the token's last dot-separated part, so the header and claims stay valid and
  // only the signature check can refuse it.
  char& signed_char = forged[forged.rfind('.') + 1];
  // Guarantees a change whatever the character was: 'A' becomes 'B', anything else becomes 'A'.
  signed_char = signed_char == 'A' ? 'B' : 'A';
  struct Case {
    std::string url, token, expected;
  };
  // The addresses on port 9 count on nothing listening there. The fourth case carries the token
  // inside the address as well, so an error that echoed the address would be caught by the token
  // check below.
  const std::vector<Case> cases{
      {room_->ws(), forged, "signal connection refused: 401 invalid token"},
      {room_->wss(), "", "signal connection refused: 401 no access token"},
      {"http://127.0.0.1:9", token, "room address must be ws or wss"},
      {room_->ws() + "/?access_token=" + token, token, "room address must not carry a query or fragment"},
      {"ws://127.0.0.1:9", token, "signal connection failed: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto result = runner_.connect(c.url, c.token);
    ASSERT_FALSE(result);
    // Compared as a prefix, since a failed connection adds its own reason after the colon.
    EXPECT_TRUE(result.error().starts_with(c.expected)) << result.error();
    // Searching for an empty string finds it at position 0, so the case without a token would fail
    // this check for no reason.
    if (!c.token.empty()) {
      EXPECT_EQ(result.error().find(c.token), std::string::npos) << result.error();
    }
  }

  // A certificate no trusted CA signed.
  ::setenv("SSL_CERT_FILE", "/nonexistent", 1);
  // The address and token are good here, which leaves the certificate as the cause of the failure.
  auto untrusted = runner_.connect(room_->wss(), token);
  ASSERT_FALSE(untrusted);
  EXPECT_TRUE(untrusted.error().starts_with("signal connection failed: the room's certificate is not trusted"))
      << untrusted.error();
}

TEST_F(SignalTest, AJoinResponseLaterThanTheJoinTimeOutFailsTheConnect) {
  room_->admin("delays", json{{"joinMs", 3000}});
  auto late = runner_.connect(room_->ws(), room_->token("anna", "slow"), {.join_timeout = 500ms});
  // Put back before the assertions: a failed ASSERT leaves the test at once, and the delay would
  // then slow the joins of later tests in the shared room.
  room_->admin("delays", json{{"joinMs", 0}});
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error(), "the room sent no join response in time");
}

TEST_F(SignalTest, TheRoomsChangesArriveAsEvents) {
  auto room = runner_.join(room_->ws(), room_->token("anna", "stage"));

  // The virtual participant sends a tone, so one admin call leads to three events: the arrival,
  // the microphone track and the active speaker.
  room_->admin("virtual", json{{"room", "stage"}, {"identity", "vera"}, {"toneHz", 1000}});
  auto joined = next_of<ParticipantConnected>(*room);
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->participant.identity, "vera");
  auto published = next_of<TrackPublished>(*room);
  ASSERT_TRUE(published);
  EXPECT_EQ(published->identity, "vera");
  EXPECT_EQ(published->publication.source, TrackSource::microphone);
  EXPECT_EQ(published->publication.name, "microphone");
  ASSERT_EQ(room->remote_participants().size(), 1u);

  auto speakers = next_of<ActiveSpeakersChanged>(*room);
  ASSERT_TRUE(speakers);
  EXPECT_EQ(speakers->identities, std::vector<std::string>{"vera"});

  room_->admin("mute", json{{"room", "stage"}, {"identity", "vera"}, {"muted", true}});
  auto muted = next_of<TrackMuted>(*room);
  ASSERT_TRUE(muted);
  EXPECT_EQ(muted->identity, "vera");
  // The sid ties the mute to the very track announced earlier.
  EXPECT_EQ(muted->sid, published->publication.sid);
  EXPECT_TRUE(muted->muted);
  EXPECT_FALSE(muted->local);
  // A muted speaker falls silent.
  speakers = next_of<ActiveSpeakersChanged>(*room);
  ASSERT_TRUE(speakers);
  EXPECT_TRUE(speakers->identities.empty());

  // This time the target is our own client, so the event must be marked local, unlike the mute of
  // vera above.
  room_->admin("permission", json{{"room", "stage"}, {"identity", "anna"}, {"canPublish", false}});
  auto revoked = next_of<PermissionChanged>(*room);
  ASSERT_TRUE(revoked);
  EXPECT_TRUE(revoked->local);
  EXPECT_FALSE(revoked->permission.can_publish);
  room_->admin("permission", json{{"room", "stage"}, {"identity", "anna"}, {"canPublish", true}});
  auto restored = next_of<PermissionChanged>(*room);
  ASSERT_TRUE(restored);
  EXPECT_TRUE(restored->permission.can_publish);

  room_->admin("remove", json{{"room", "stage"}, {"identity", "vera"}});
  // The track's end is awaited before the participant's, the reverse of the order in which they
  // arrived.
  auto unpublished = next_of<TrackUnpublished>(*room);
  ASSERT_TRUE(unpublished);
  EXPECT_EQ(unpublished->publication.sid, published->publication.sid);
  auto left = next_of<ParticipantDisconnected>(*room);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->participant.identity, "vera");
  EXPECT_TRUE(room->remote_participants().empty());

  room_->admin("remove", json{{"room", "stage"}, {"identity", "anna"}, {"reason", "ROOM_DELETED"}});
  auto ended = next_of<Disconnected>(*room);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->reason, "RoomDeleted");
  EXPECT_TRUE(ended->detail.empty());
  // Disconnected is the last event: after it the stream ends and next() yields nothing.
  EXPECT_FALSE(runner_.run(room->events().next()));
  EXPECT_EQ(room->connection_state(), ConnectionState::disconnected);
  // Closing must also complete on a room that the other side has already ended.
  runner_.run(room->close());
}

}  // namespace
