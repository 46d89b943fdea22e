#include <gtest/gtest.h>

#include <string>

#include "livekit.pb.h"
#include "room/signal_decoder.h"

namespace {

std::string hex(const std::string& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

std::string unhex(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return out;
}

// The expected bytes are what the media room's own message library writes for the same messages,
// so the generated messages and the room's agree on field numbers, kinds and oneofs.
TEST(RoomProto, EncodesSignalMessagesAsTheRoomDoes) {
  livekit::SignalRequest add;
  auto* track = add.mutable_add_track();
  track->set_cid("c1");
  track->set_name("microphone");
  track->set_type(livekit::AUDIO);
  track->set_source(livekit::MICROPHONE);
  track->set_disable_dtx(true);
  EXPECT_EQ(hex(add.SerializeAsString()), "22140a026331120a6d6963726f70686f6e6538014002");

  livekit::SignalRequest ping;
  ping.mutable_ping_req()->set_timestamp(1797388156241);
  ping.mutable_ping_req()->set_rtt(12);
  EXPECT_EQ(hex(ping.SerializeAsString()), "82010908d1fabae5a734100c");
}

TEST(RoomProto, DecodesTheRoomsJoinResponse) {
  livekit::SignalResponse response;
  ASSERT_TRUE(response.ParseFromString(unhex("0a1812120a0450415f311204616e6e6118025a021001500f5805")));
  ASSERT_EQ(response.message_case(), livekit::SignalResponse::kJoin);
  const auto& join = response.join();
  EXPECT_EQ(join.participant().sid(), "PA_1");
  EXPECT_EQ(join.participant().identity(), "anna");
  EXPECT_EQ(join.participant().state(), livekit::ParticipantInfo::ACTIVE);
  EXPECT_TRUE(join.participant().permission().can_publish());
  EXPECT_EQ(join.ping_interval(), 5);
  EXPECT_EQ(join.ping_timeout(), 15);

  // A truncated message is refused, not half read.
  EXPECT_FALSE(response.ParseFromString(unhex("0a1812120a0450415f31")));
}

// The page tells a room's departures apart by these names.
TEST(RoomProto, EveryDisconnectReasonHasItsName) {
  const char* names[] = {"UnknownReason",      "ClientInitiated", "DuplicateIdentity", "ServerShutdown",
                         "ParticipantRemoved", "RoomDeleted",     "StateMismatch",     "JoinFailure",
                         "Migration",          "SignalClose",     "RoomClosed",        "UserUnavailable",
                         "UserRejected",       "SipTrunkFailure", "ConnectionTimeout", "MediaFailure",
                         "AgentError"};
  for (int reason = 0; reason < 17; ++reason) {
    EXPECT_EQ(quorin::room::disconnect_reason_name(reason), names[reason]) << reason;
  }
  EXPECT_EQ(quorin::room::disconnect_reason_name(17), "UnknownReason") << "one the protocol does not know";
  EXPECT_EQ(quorin::room::disconnect_reason_name(-1), "UnknownReason");
}

}  // namespace
