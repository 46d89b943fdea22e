// Failures come back as values; closing and handler replacement under load neither crash nor leak.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "rtc_binding/stats_request.h"
#include "tests/rtc_binding/loopback.h"

namespace {

using namespace rtc_test;
namespace pc = quorin::rtc_binding::peer_connection;
namespace jsep = quorin::rtc_binding::jsep;
namespace factory_ops = quorin::rtc_binding::peer_connection_factory;

// GoogleTest builds a new fixture for each test, so no test sees another's factory. As a member,
// the factory outlives the connections held in the test body.
class Failures : public ::testing::Test {
 protected:
  quorin::rtc_binding::PeerConnectionFactory factory = factory_ops::create_peer_connection_factory(false, false);
  // The result is dereferenced without a check, so this helper is for tests in which creation is
  // expected to succeed.
  quorin::rtc_binding::PeerConnection make() {
    return *factory_ops::create_peer_connection(factory, loopback_configuration());
  }
};

TEST_F(Failures, MalformedSdpNamesTheLine) {
  // The first four lines are well formed and the port in the last is a word instead of a number,
  // so the parser has one definite line to name.
  const std::string sdp = "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio nine UDP/TLS/RTP/SAVPF 111\r\n";
  auto parsed = jsep::create_session_description(quorin::rtc_binding::SdpType::Offer, sdp);
  ASSERT_FALSE(parsed);
  EXPECT_NE(parsed.error().line.find("m=audio nine"), std::string::npos) << parsed.error().line;
  EXPECT_FALSE(parsed.error().description.empty());
  // Empty text is an error for an offer, in contrast to the rollback below.
  EXPECT_FALSE(jsep::create_session_description(quorin::rtc_binding::SdpType::Offer, ""));
  // A rollback carries no SDP: any text is accepted and reads back empty.
  auto rollback = jsep::create_session_description(quorin::rtc_binding::SdpType::Rollback, "junk");
  ASSERT_TRUE(rollback);
  EXPECT_EQ(jsep::session_description_to_string(*rollback), "");
  EXPECT_EQ(quorin::rtc_binding::debug(*rollback), "SessionDescription { sdp_type: Rollback }");
}

TEST_F(Failures, DescriptionInTheWrongStateIsInvalidState) {
  auto offerer = make();
  auto answerer = make();
  // Gives the offer a media section to carry; the m=application search at the end looks for it.
  ASSERT_TRUE(pc::create_data_channel(offerer, "x", {}));
  auto offer = pc::create_offer(offerer, {}).get();
  ASSERT_TRUE(offer);
  // Cloned before the original is moved into the connection, since its text is needed afterwards.
  auto copy = jsep::clone_session_description(*offer);
  ASSERT_TRUE(pc::set_local_description(offerer, std::move(*offer)).get());
  // An offer's text handed over as an answer to a connection that made no offer.
  auto as_answer =
      jsep::create_session_description(quorin::rtc_binding::SdpType::Answer, jsep::session_description_to_string(copy));
  ASSERT_TRUE(as_answer);
  // The answerer is still in the stable state with no offer outstanding, so an answer does not
  // fit. The text itself parsed, which shows that the refusal comes from the state and not from
  // the SDP.
  auto applied = pc::set_remote_description(answerer, std::move(*as_answer)).get();
  ASSERT_FALSE(applied);
  EXPECT_EQ(applied.error().error_type, quorin::rtc_binding::RtcErrorType::InvalidState);
  EXPECT_FALSE(applied.error().message.empty());
  // A refused description must leave the connection as it was: still stable, with no local
  // description.
  EXPECT_EQ(pc::signaling_state(answerer), quorin::rtc_binding::SignalingState::Stable);
  EXPECT_FALSE(pc::local_description(answerer).has_value());
  // The copy outlives the description it was made from.
  EXPECT_NE(jsep::session_description_to_string(copy).find("m=application"), std::string::npos);
}

TEST_F(Failures, InvalidCandidatesAreErrors) {
  auto parsed = jsep::create_ice_candidate_checked("0", 0, "candidate:not a candidate");
  ASSERT_FALSE(parsed);
  EXPECT_FALSE(parsed.error().description.empty());

  const std::string good = "candidate:1 1 udp 2122260223 127.0.0.1 50000 typ host";
  auto candidate = jsep::create_ice_candidate_checked("0", 0, good);
  ASSERT_TRUE(candidate);
  EXPECT_EQ(jsep::ice_candidate_sdp_mid(*candidate), "0");
  EXPECT_EQ(jsep::ice_candidate_sdp_mline_index(*candidate), 0);
  EXPECT_TRUE(jsep::ice_candidate_to_string(*candidate).starts_with("candidate:"));
  // Without a remote description there is nothing to add it to.
  auto lone = make();
  auto added = pc::add_ice_candidate(lone, *candidate).get();
  EXPECT_FALSE(added);

  // With one, a candidate for a media section that does not exist is refused too.
  Peer offerer, answerer;
  offerer.pc = make();
  answerer.pc = make();
  record_events(offerer);
  record_events(answerer);
  ASSERT_TRUE(pc::create_data_channel(offerer.pc, "x", {}));
  // This gives the answerer a remote description whose one media section is the data channel, so a
  // failure below cannot be blamed on a missing description.
  ASSERT_TRUE(negotiate(offerer, answerer));
  // Creation parses the candidate text but does not know the sections of any connection, so mid 7
  // and index 7 are accepted here and refused when the candidate is added.
  auto stray = jsep::create_ice_candidate_checked("7", 7, good);
  ASSERT_TRUE(stray);
  EXPECT_FALSE(pc::add_ice_candidate(answerer.pc, std::move(*stray)).get());
  pc::close(offerer.pc);
  pc::close(answerer.pc);
}

TEST_F(Failures, ClosingTwiceAndWithCallsInFlight) {
  auto connection = make();
  ASSERT_TRUE(pc::create_data_channel(connection, "x", {}));
  // The futures are kept without waiting, so that close runs while both calls may still be
  // pending. A call dropped by close would leave one of the waits below hanging.
  auto offer = pc::create_offer(connection, {});
  auto stats = pc::get_stats(connection);
  pc::close(connection);
  // The second close must do nothing harmful.
  pc::close(connection);
  // Whatever libwebrtc answered, every pending call resolves.
  (void)offer.get();
  (void)stats.get();
  EXPECT_EQ(pc::signaling_state(connection), quorin::rtc_binding::SignalingState::Closed);
  // A call made after closing also resolves, with an error value in place of an exception.
  auto after = pc::create_offer(connection, {}).get();
  EXPECT_FALSE(after);
  // A rollback needs no SDP text, so it is the simplest description to try on a closed connection.
  auto description = jsep::create_session_description(quorin::rtc_binding::SdpType::Rollback, "");
  auto set = pc::set_local_description(connection, std::move(*description)).get();
  EXPECT_FALSE(set);
  EXPECT_EQ(set.error().error_type, quorin::rtc_binding::RtcErrorType::InvalidState);
}

TEST_F(Failures, ReplacingHandlersWhileEventsArrive) {
  Peer offerer, answerer;
  offerer.pc = make();
  answerer.pc = make();
  record_events(offerer);
  record_events(answerer);
  auto channel = pc::create_data_channel(offerer.pc, "load", {});
  ASSERT_TRUE(channel);
  ASSERT_TRUE(negotiate(offerer, answerer));
  // The remote channel appears on the answerer through an event, so it has to arrive before the
  // handle can be taken.
  ASSERT_TRUE(answerer.channels.wait_count(1));
  auto remote = answerer.channels.items().front();
  // Polls for at most 200 * 10 ms, about two seconds, and leaves as soon as the channel is open.
  for (int i = 0; i < 200 && quorin::rtc_binding::data_channel::state(*channel) != quorin::rtc_binding::DataState::Open;
       ++i) {
    std::this_thread::sleep_for(10ms);
  }

  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  // The thread captures the flag, the counter and the channel by reference, so it must be joined
  // before they go out of scope. Avoid ASSERT macros between here and the join: they return early,
  // and destroying a joinable std::thread terminates the program.
  std::thread sender([&] {
    const std::vector<uint8_t> payload(64, 7);
    while (!stop) {
      // Counts accepted sends; a refused one is skipped and the loop goes on.
      if (quorin::rtc_binding::data_channel::send(*channel, payload, true)) ++sent;
      std::this_thread::sleep_for(100us);
    }
  });
  // Each handler owns state; a replaced handler must be released exactly once.
  auto received = std::make_shared<std::atomic<int>>(0);
  // With a pause of 200 microseconds per round, the 500 rounds take at least 100 ms, long enough
  // for messages to arrive between and during replacements.
  for (int i = 0; i < 500; ++i) {
    // One shared integer is owned by both handlers of the round, so replacing them in the next
    // round drops their references to it. The message handler also holds the received counter by
    // value, which keeps it valid for the last handler, still installed after the loop.
    auto owned = std::make_shared<int>(i);
    quorin::rtc_binding::data_channel::on_message(remote, [owned, received](const quorin::rtc_binding::DataBuffer& b) {
      if (b.data.size() == 64) ++*received;
    });
    pc::on_connection_change(answerer.pc, [owned](quorin::rtc_binding::PeerConnectionState) {});
    // At i = 0, 50, 100 and so on up to 450 the handler is removed altogether, and the next round
    // installs a new one.
    if (i % 50 == 0) quorin::rtc_binding::data_channel::on_message(remote, nullptr);
    std::this_thread::sleep_for(200us);
  }
  stop = true;
  sender.join();
  EXPECT_GT(sent.load(), 0);
  // Messages arriving while no handler is set may go uncounted, so the test asks for some
  // deliveries and does not compare the count with the number sent.
  EXPECT_GT(received->load(), 0);
  pc::close(offerer.pc);
  pc::close(answerer.pc);
}

}  // namespace
