// One session's event stream: numbering with one event in flight, release after both the
// acknowledgement and the emission, merging, the backlog bound, the liveness limit and the payload
// limits.
#include <gtest/gtest.h>

#include <cmath>

#include "src/native_voice/glue/event_stream.h"

namespace quorin::native_voice_glue {
namespace {

namespace ev = records::voice_event;
using namespace std::chrono_literals;

// The stream belongs to session 7 and shares its cancel flag with the test, which is how closing
// the stream becomes visible as a request to end the session.
class Stream : public ::testing::Test {
 protected:
  // Must stay above stream: members are initialized in the order of declaration, and the stream's
  // initializer reads this pointer.
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  EventStream stream{7, cancel};

  // Offers a first event and leaves it in flight.
  std::uint64_t busy() {
    // The call offers an event. It returns the numbered event if none is in flight, and otherwise
    // returns nothing and keeps the event waiting, merges it, or closes the stream.
    auto first = stream.event_payload_limits(ev::Reconnecting{});
    EXPECT_TRUE(first);
    // 0 can stand for failure because sequences start at 1.
    return first ? first->sequence : 0;
  }
  void expect_closed() {
    EXPECT_TRUE(stream.closed());
    EXPECT_TRUE(cancel->load()) << "closing asks the session to end";
  }
};

// An event leaves flight only after both its emission and its acknowledgement were reported, in
// either order. Whichever report comes second returns the next waiting event, already numbered,
// and the caller has to emit it.
TEST_F(Stream, OneEventInFlightReleasedAfterBothAckAndEmission) {
  auto first = stream.event_payload_limits(ev::ParticipantJoined{"anna"});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->session, 7U);
  EXPECT_EQ(first->sequence, 1U);
  EXPECT_FALSE(stream.event_payload_limits(ev::ParticipantLeft{"anna"})) << "the second waits";
  EXPECT_FALSE(stream.emitted(1, true)) << "emitted, not yet acknowledged";
  auto second = stream.acknowledge(1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->sequence, 2U);
  EXPECT_TRUE(std::holds_alternative<ev::ParticipantLeft>(second->kind));

  // The acknowledgement arrives before the emission call has returned.
  EXPECT_FALSE(stream.event_payload_limits(ev::Reconnected{}));
  // Nothing comes back although Reconnected is waiting, because the emission of sequence 2 has not
  // been reported. The emitted call below is the second report and hands out sequence 3.
  EXPECT_FALSE(stream.acknowledge(2));
  auto third = stream.emitted(2, true);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->sequence, 3U);
  EXPECT_FALSE(stream.acknowledge(3));
  EXPECT_FALSE(stream.emitted(3, true)) << "nothing waits: the stream goes idle";
  auto fourth = stream.event_payload_limits(ev::Ended{});
  ASSERT_TRUE(fourth) << "an idle stream hands out at once";
  EXPECT_EQ(fourth->sequence, 4U);
  EXPECT_FALSE(stream.closed());
}

TEST_F(Stream, WrongOrLateAcknowledgementsChangeNothing) {
  busy();
  EXPECT_FALSE(stream.event_payload_limits(ev::Reconnected{}));
  // Reported first, so that only the acknowledgement is missing. The empty answers below are then
  // due to the wrong sequence and not to an unfinished emission.
  stream.emitted(1, true);
  EXPECT_FALSE(stream.acknowledge(2)) << "a sequence not yet sent";
  EXPECT_FALSE(stream.acknowledge(0));
  EXPECT_EQ(stream.waiting(), 1U);
  // Releases the waiting event as sequence 2, which is now in flight, so a second acknowledgement
  // of 1 no longer matches.
  ASSERT_TRUE(stream.acknowledge(1));
  EXPECT_FALSE(stream.acknowledge(1)) << "a repeated acknowledgement";
  EXPECT_FALSE(stream.closed());
}

// A newer event of these kinds removes the waiting one and goes to the back. The queue here ends
// as CaptureStalled, the meter with level 9, the speakers with b and the gate at -30: thirteen
// mergeable offers and one other leave four events.
TEST_F(Stream, SpeakersMeterAndGateMergeWithTheNewestAtTheBack) {
  busy();
  stream.event_payload_limits(ev::Speakers{{"a"}});
  stream.event_payload_limits(ev::CaptureStalled{});
  for (int i = 0; i < 10; ++i) stream.event_payload_limits(ev::MicMeter{static_cast<double>(i), 0, 0});
  stream.event_payload_limits(ev::Speakers{{"b"}});
  stream.event_payload_limits(ev::MicGate{-40, std::nullopt});
  stream.event_payload_limits(ev::MicGate{-30, -60.0});
  ASSERT_EQ(stream.waiting(), 4U);
  stream.emitted(1, true);
  std::vector<records::NativeVoiceEventKind> out;
  // Each acknowledgement returns the next event, and the body reports it as emitted before the
  // loop acknowledges it. Without that report the second acknowledgement would return nothing and
  // the loop would stop early. It ends when the queue is empty.
  for (auto next = stream.acknowledge(1); next; next = stream.acknowledge(next->sequence)) {
    stream.emitted(next->sequence, true);
    out.push_back(next->kind);
  }
  ASSERT_EQ(out.size(), 4U);
  EXPECT_TRUE(std::holds_alternative<ev::CaptureStalled>(out[0]));
  EXPECT_EQ(std::get<ev::MicMeter>(out[1]).level, 9) << "only the newest meter, behind what came before it";
  EXPECT_EQ(std::get<ev::Speakers>(out[2]).identities, std::vector<std::string>{"b"});
  EXPECT_EQ(std::get<ev::MicGate>(out[3]).open_db, -30);
}

TEST_F(Stream, TheBacklogBoundClosesAndCancels) {
  busy();
  // PlayoutStalled does not merge, so each offer takes a place of its own. The event in flight is
  // not counted among the waiting ones, so the queue can be filled to exactly the limit without
  // closing.
  for (std::size_t i = 0; i < waiting_limit; ++i) stream.event_payload_limits(ev::PlayoutStalled{});
  EXPECT_EQ(stream.waiting(), waiting_limit);
  EXPECT_FALSE(cancel->load());
  stream.event_payload_limits(ev::MicMeter{});  // nothing of its kind waits to merge with: one too many
  expect_closed();
  // Closing also drops the whole backlog, so nothing can be handed out later.
  EXPECT_EQ(stream.waiting(), 0U);
  EXPECT_FALSE(stream.event_payload_limits(ev::Ended{})) << "a closed stream drops what comes";
  EXPECT_FALSE(stream.acknowledge(1));
}

// The times are passed in, so no real waiting is needed. The limit itself is already too late: one
// millisecond before it the stream is alive, and at the limit is_alive both answers false and
// closes the stream.
TEST_F(Stream, AnEventInFlightTooLongEndsTheSession) {
  const auto start = Clock::now();
  ASSERT_TRUE(stream.event_payload_limits(ev::Reconnecting{}, start));
  EXPECT_TRUE(stream.is_alive(start + in_flight_limit - 1ms));
  EXPECT_FALSE(stream.is_alive(start + in_flight_limit));
  expect_closed();
}

// The limit runs only while an event is in flight. This one was emitted and acknowledged with
// nothing waiting behind it, so an hour of silence does no harm.
TEST_F(Stream, AnIdleStreamStaysAlive) {
  const auto start = Clock::now();
  stream.event_payload_limits(ev::Reconnecting{}, start);
  stream.emitted(1, true, start);
  stream.acknowledge(1, start);
  EXPECT_TRUE(stream.is_alive(start + 1h));
}

// A failed emission closes the stream at once, without waiting for an acknowledgement.
TEST_F(Stream, AFailedEmissionCloses) {
  busy();
  stream.emitted(1, false);
  expect_closed();
}

TEST(StreamLimits, ReasonsAreCutAtACharacterBoundary) {
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  EventStream stream(1, cancel);
  // One single-byte letter first puts every two-byte letter at an odd offset. The letter at offset
  // 1023 fills bytes 1023 and 1024, so a cut after 1024 bytes would keep half of it. The cut falls
  // back to 1023 bytes, which is the first letter and 511 whole ones.
  std::string reason = "a";
  while (reason.size() < 3000) reason += "ж";  // two bytes each, odd offsets
  auto out = stream.event_payload_limits(ev::CaptureFailed{reason});
  ASSERT_TRUE(out);
  const auto& cut = std::get<ev::CaptureFailed>(out->kind).reason;
  EXPECT_EQ(cut.size(), 1023U) << "byte 1024 would split a letter";
  EXPECT_EQ(cut, reason.substr(0, 1023));
  // With single-byte letters the limit is reached exactly: 1024 bytes stay as they are, and 1025
  // lose one.
  EXPECT_EQ(cut_reason(std::string(1024, 'x')).size(), 1024U);
  EXPECT_EQ(cut_reason(std::string(1025, 'x')).size(), 1024U);
}

TEST(StreamLimits, InvalidPayloadsClose) {
  const double nan = std::nan("");
  struct Case {
    const char* what;
    records::NativeVoiceEventKind payload;
    bool valid;
  };
  // Limits are tested in pairs, the last valid size and the first invalid one: 1024 and 1025 bytes
  // for a device name, 514 and 515 speakers, 128 and 129 bytes for an identity. Only reasons are
  // shortened, so the disconnect reason of 5000 bytes is valid while an overlong name closes the
  // stream.
  const Case cases[] = {
      {"gate without a floor", ev::MicGate{-40, std::nullopt}, true},
      {"gate open not a number", ev::MicGate{nan, std::nullopt}, false},
      {"gate floor not finite", ev::MicGate{-40, INFINITY}, false},
      {"meter level not a number", ev::MicMeter{nan, 0, 0}, false},
      {"device name of 1024 bytes", ev::DeviceMoved{ev::DeviceFlow::playout, std::string(1024, 'n')}, true},
      {"device name of 1025 bytes", ev::DeviceMoved{ev::DeviceFlow::playout, std::string(1025, 'n')}, false},
      {"514 speakers", ev::Speakers{std::vector<std::string>(514, "p")}, true},
      {"515 speakers", ev::Speakers{std::vector<std::string>(515, "p")}, false},
      {"an empty speaker", ev::Speakers{{"a", ""}}, false},
      {"a speaker of 129 bytes", ev::Speakers{{std::string(129, 'p')}}, false},
      {"joined without identity", ev::ParticipantJoined{""}, false},
      {"left with 128 bytes", ev::ParticipantLeft{std::string(128, 'p')}, true},
      {"echo without gain", ev::EchoHeard{12, 3, std::nullopt}, true},
      {"echo lag infinite", ev::EchoHeard{INFINITY, 3, std::nullopt}, false},
      {"echo gain not a number", ev::EchoHeard{12, 3, nan}, false},
      {"a long disconnect reason", ev::Disconnected{std::string(5000, 'r')}, true},
  };
  for (const auto& c : cases) {
    // A new stream for each row, since a closed one drops whatever follows. As nothing is in
    // flight yet, a valid payload must be handed out at once, so an empty answer can only mean a
    // refusal.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    EventStream stream(1, cancel);
    EXPECT_EQ(stream.event_payload_limits(c.payload).has_value(), c.valid) << c.what;
    EXPECT_EQ(stream.closed(), !c.valid) << c.what;
    EXPECT_EQ(cancel->load(), !c.valid) << c.what;
  }
}

// The session number has the same range as the acknowledgements: 0 and page_number_limit + 1 end
// the session when an event is offered, while the limit itself still works.
TEST(StreamLimits, NumbersThePageCannotHoldClose) {
  for (std::uint64_t session : {std::uint64_t{0}, page_number_limit + 1}) {
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    EventStream stream(session, cancel);
    EXPECT_FALSE(stream.event_payload_limits(ev::Ended{})) << session;
    EXPECT_TRUE(cancel->load()) << session;
  }
  EventStream highest(page_number_limit, nullptr);
  auto out = highest.event_payload_limits(ev::Ended{});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->session, page_number_limit);
}

}  // namespace
}  // namespace quorin::native_voice_glue
