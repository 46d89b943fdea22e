// The session's command queue: per-kind replacement, the bound, the fixed order, Stop, the peers and
// the cut flag.
#include <gtest/gtest.h>

#include "src/native_voice/command_queue.h"

namespace {

using namespace quorin::native_voice;

SessionCommand take(SessionHandle& h) {
  auto taken = h.try_take();
  EXPECT_TRUE(std::holds_alternative<SessionCommand>(taken));
  return std::get<SessionCommand>(std::move(taken));
}

template <class Kind>
Kind take_as(SessionHandle& h) {
  auto c = take(h);
  EXPECT_TRUE(std::holds_alternative<Kind>(c)) << "got kind " << c.index();
  return std::get<Kind>(std::move(c));
}

command::QueryStats stats_request(SessionHandle& h, ReplyReceiver<quorin::records::VoiceStats>* keep = nullptr) {
  auto [sender, receiver] = make_reply<quorin::records::VoiceStats>();
  if (keep) *keep = std::move(receiver);
  return {*h.try_stats_permit(), std::move(sender)};
}

void with_peers(SessionHandle& h, std::vector<std::string> peers) { ASSERT_TRUE(h.refresh_peers(peers, "me")); }

TEST(CommandQueue, SameKindTakesThePlaceOfTheQueuedOne) {
  auto h = SessionHandle::create();
  with_peers(*h, {"anna", "boris"});
  ASSERT_TRUE(h->send(command::SetMeters{5}));
  ASSERT_TRUE(h->send(command::SetPeerVolume{"anna", 0.5F}));
  ASSERT_TRUE(h->send(command::SetPeerVolume{"boris", 1.5F}));
  ASSERT_TRUE(h->send(command::SetPeerVolume{"anna", 0.7F}));
  ASSERT_TRUE(h->send(command::SetScreenVolume{"anna", 0.2F}));
  ASSERT_TRUE(h->send(command::SetMeters{9}));
  EXPECT_EQ(h->queued(), 4U);
  EXPECT_EQ(take_as<command::SetMeters>(*h).every, 9U);
  auto anna = take_as<command::SetPeerVolume>(*h);
  EXPECT_EQ(anna.identity, "anna");
  EXPECT_FLOAT_EQ(anna.volume, 0.7F);
  EXPECT_EQ(take_as<command::SetPeerVolume>(*h).identity, "boris");
  EXPECT_EQ(take_as<command::SetScreenVolume>(*h).identity, "anna");
  EXPECT_TRUE(std::holds_alternative<SessionHandle::Empty>(h->try_take()));
}

TEST(CommandQueue, FixedOrderOfTaking) {
  auto h = SessionHandle::create();
  ASSERT_TRUE(h->send(command::SetMeters{1}));
  ASSERT_TRUE(h->send(stats_request(*h)));
  ASSERT_TRUE(h->send(command::SetMic{true}));
  ASSERT_TRUE(h->send(command::SetGate{true}));
  ASSERT_TRUE(h->send(command::SetMic{false}));
  ASSERT_TRUE(h->send(command::SetMic{true}));
  ASSERT_TRUE(h->send(command::Heartbeat{true}));
  ASSERT_TRUE(h->send(command::Heartbeat{false}));
  // Three SetMic: one entry with the last value, where the first stood (before the SetGate).
  EXPECT_TRUE(take_as<command::SetMic>(*h).enabled);
  EXPECT_TRUE(take_as<command::SetGate>(*h).open);
  EXPECT_FALSE(take_as<command::Heartbeat>(*h).slow);
  EXPECT_EQ(take_as<command::SetMeters>(*h).every, 1U);
  take_as<command::QueryStats>(*h);
}

TEST(CommandQueue, TheBoundRefusesOnlyKindsThatCanGrow) {
  auto h = SessionHandle::create();
  std::vector<std::string> peers;
  for (int i = 0; i < 40; ++i) peers.push_back("p" + std::to_string(i));
  with_peers(*h, peers);
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(h->send(command::SetPeerVolume{"p" + std::to_string(i), 1.0F}));
  EXPECT_EQ(h->send(stats_request(*h)).error(), command_capacity_exhausted);
  EXPECT_EQ(h->send(command::SetPeerVolume{"p35", 1.0F}).error(), command_capacity_exhausted);
  EXPECT_TRUE(h->send(command::SetPeerVolume{"p3", 0.1F}));
  EXPECT_TRUE(h->send(command::SetGate{false}));
  EXPECT_TRUE(h->send(command::SetMeters{2}));
  EXPECT_EQ(h->queued(), 34U);
  EXPECT_EQ(h->try_stats_permit().has_value(), true) << "the refused request gave its permit back";
}

TEST(CommandQueue, StopReleasesEverythingQueuedAndClosesTheDoor) {
  auto h = SessionHandle::create();
  ReplyReceiver<quorin::records::VoiceStats> first(nullptr), second(nullptr);
  ASSERT_TRUE(h->send(stats_request(*h, &first)));
  ASSERT_TRUE(h->send(stats_request(*h, &second)));
  auto [devices_sender, devices] = make_reply<DevicesAnswer>();
  ASSERT_TRUE(
      h->send(command::SetDevices{std::nullopt, std::nullopt, *h->try_device_permit(), std::move(devices_sender)}));
  auto [stop_sender, stop_receiver] = make_reply<std::monostate>();
  ASSERT_TRUE(h->send(command::Stop{std::move(stop_sender)}));
  EXPECT_TRUE(first.poll().closed);
  EXPECT_TRUE(second.poll().closed);
  EXPECT_TRUE(devices.poll().closed);
  EXPECT_EQ(h->try_stats_permit().has_value(), true);
  EXPECT_EQ(h->try_device_permit().has_value(), true);

  EXPECT_EQ(h->send(command::Heartbeat{false}).error(), session_closing);
  auto [again, unused] = make_reply<std::monostate>();
  EXPECT_EQ(h->send(command::Stop{std::move(again)}).error(), session_closing);
  take_as<command::Stop>(*h);
  EXPECT_TRUE(std::holds_alternative<SessionHandle::Empty>(h->try_take()));
  h->mark_closed();
  EXPECT_EQ(h->send(command::SetMic{true}).error(), session_closing);
}

TEST(CommandQueue, RequestStopActsLikeAnAcceptedStopOnce) {
  auto h = SessionHandle::create();
  auto flag = h->arm_cut_flag();
  ASSERT_TRUE(h->send(command::SetMeters{1}));
  h->request_stop();
  EXPECT_TRUE(flag->load());
  EXPECT_TRUE(h->closing());
  EXPECT_EQ(h->queued(), 0U);
  take_as<command::Stop>(*h);
  h->request_stop();  // already closing: nothing new
  EXPECT_TRUE(std::holds_alternative<SessionHandle::Empty>(h->try_take()));
}

TEST(CommandQueue, PeersDecideVolumeCommands) {
  auto h = SessionHandle::create();
  EXPECT_EQ(h->send(command::SetPeerVolume{"anna", 1.0F}).error(), peer_not_present);
  auto peers = h->refresh_peers({"anna", "boris~a", "me"}, "me~a");
  ASSERT_TRUE(peers);
  EXPECT_EQ(*peers, (std::set<std::string>{"anna", "boris"})) << "own leg skipped, suffix removed";
  ASSERT_TRUE(h->send(command::SetPeerVolume{"anna", 1.0F}));
  ASSERT_TRUE(h->send(command::SetScreenVolume{"boris", 1.0F}));
  ASSERT_TRUE(h->refresh_peers({"boris"}, "me"));
  EXPECT_EQ(h->queued(), 1U) << "the volume of the peer who left is dropped";

  EXPECT_EQ(h->refresh_peers({"anna", "~a"}, "me").error(), invalid_peer_identity);
  EXPECT_TRUE(h->peer_present("boris")) << "a failed refresh keeps the peers";
  std::vector<std::string> many;
  for (int i = 0; i < 256; ++i) many.push_back("p" + std::to_string(i));
  EXPECT_TRUE(h->refresh_peers(many, "me"));
  many.push_back("p256");
  EXPECT_EQ(h->refresh_peers(many, "me").error(), peer_capacity_exhausted);
}

TEST(CommandQueue, CutFlagAndCutPending) {
  auto h = SessionHandle::create();
  EXPECT_FALSE(h->mic_cut_pending());
  auto flag = h->arm_cut_flag();
  ASSERT_TRUE(flag);
  ASSERT_TRUE(h->send(command::SetGate{true}));
  EXPECT_FALSE(flag->load());
  EXPECT_FALSE(h->arm_cut_flag()) << "a gate command waits";
  EXPECT_FALSE(h->mic_cut_pending());
  ASSERT_TRUE(h->send(command::SetMic{false}));
  EXPECT_TRUE(flag->load());
  EXPECT_TRUE(h->mic_cut_pending());
  take(*h);
  take(*h);
  auto next = h->arm_cut_flag();
  next.reset();  // the session dropped it
  EXPECT_TRUE(h->send(command::SetMic{false}));
}

TEST(CommandQueue, ClosedOnceEverySenderIsGoneAndTheQueueDrained) {
  auto h = SessionHandle::create();
  ASSERT_TRUE(h->send(command::Heartbeat{true}));
  h->release_share();
  EXPECT_TRUE(h->mic_cut_pending());
  EXPECT_FALSE(h->arm_cut_flag());
  EXPECT_TRUE(take_as<command::Heartbeat>(*h).slow);
  EXPECT_TRUE(std::holds_alternative<SessionHandle::Closed>(h->try_take()));
}

}  // namespace
