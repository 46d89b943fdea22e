// The statistics request: its bound of eight, its one answer per request, and the strict decoding
// of the report into typed records, case by case.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "rtc_binding/peer_connection_factory.h"
#include "rtc_binding/stats_request.h"
#include "tests/rtc_binding/loopback.h"

namespace {

namespace rb = quorin::rtc_binding;
namespace sr = rb::stats_request;
namespace sd = rb::stats_dict;

// A report through the whole request: begun, completed with the text, waited for.
rb::StatsResult delivered(std::string_view text) {
  // Claims one of the eight slots. When none is free the error is handed back as the result, so a
  // leaked slot shows up in a later case as "busy".
  auto begun = sr::begin();
  if (!begun) return std::unexpected(begun.error());
  // The two halves of a request: the context is the side that answers, the pending part is the
  // side that waits.
  auto [context, pending] = std::move(*begun);
  context->complete(text);
  // Dropped after it has answered and before the wait. A context that goes away unanswered cancels
  // its request, so this also shows that a completed one keeps its answer.
  context.reset();
  return sr::wait(pending);
}

template <class Record>
const Record& only(const std::vector<rb::RtcStats>& list) {
  // A non-fatal check, since a fatal one cannot be used in a function that returns a value. If the
  // list is empty `at(0)` throws, and if the record has another type `std::get` throws, so a wrong
  // report ends as a failed test. The reference returned is valid only as long as the list.
  EXPECT_EQ(list.size(), 1U);
  return std::get<Record>(list.at(0));
}

using Check = std::function<void(const std::vector<rb::RtcStats>&)>;
// An empty std::function, which the loop below recognises by testing it as a bool.
const Check rejected;  // no list: the report is refused

// A report is accepted whole or not at all: one bad entry after a good one rejects both. The
// number cases sit on the edges of each type. An unsigned 32-bit field takes 4294967295 and
// refuses 4294967296, an unsigned 64-bit one takes 18446744073709551615 and refuses the next
// number, and a signed 64-bit one takes -9223372036854775808. A count written as 5.0 is refused
// too, since integers may have neither fraction nor exponent.
TEST(StatsReport, EachCaseGivesItsListOrTheRejection) {
  struct Case {
    const char* text;
    Check check;
  };
  // Empty text counts as an empty report, and whitespace may surround the array, but other text
  // after it is refused. Each text is paired with a check of the resulting list, or with
  // `rejected`.
  const std::vector<Case> cases{
      // The whole text.
      {"", [](const auto& list) { EXPECT_TRUE(list.empty()); }},
      {"[]", [](const auto& list) { EXPECT_TRUE(list.empty()); }},
      {" \t\r\n[]\n ", [](const auto& list) { EXPECT_TRUE(list.empty()); }},
      {"{}", rejected},
      {"[] x", rejected},
      {"[]]", rejected},
      {"[1]", rejected},
      {"[[]]", rejected},
      {"[{\"type\":\"codec\"}", rejected},
      // The tag.
      {R"([{"type":"codec","payloadType":96},{"type":"sctp-transport"}])", rejected},
      {R"([{"id":"a"}])", rejected},
      {R"([{"type":"codec","type":"codec"}])", rejected},
      {R"([{"type":"Codec"}])", rejected},
      {R"([{"type":5}])", rejected},
      {R"([{"type":null}])", rejected},
      {R"([{"id":"c","timestamp":12,"type":"codec","payloadType":111,"transportId":"T","mimeType":"audio/opus",
           "clockRate":48000,"channels":2,"sdpFmtpLine":"minptime=10;useinbandfec=1"}])",
       [](const auto& list) {
         // One flat object in the text is spread over nested records: "id" and "timestamp" go to
         // the common part, the rest to the codec's own part. The comparison covers every field at
         // once.
         EXPECT_EQ(only<rb::CodecStats>(list),
                   (rb::CodecStats{{"c", 12}, {111, "T", "audio/opus", 48000, 2, "minptime=10;useinbandfec=1"}}));
       }},
      {R"([{"timestamp":5,"type":"codec"}])",
       [](const auto& list) {
         // A missing field is not an error: the id reads as an empty string and the codec fields
         // keep their defaults. Only the tag is indispensable.
         EXPECT_EQ(only<rb::CodecStats>(list), (rb::CodecStats{{"", 5}, {}}));
       }},
      // Keys before the tag wait for it, nested values included.
      {R"([{"qualityLimitationDurations":{"cpu":1,"none":0.5},"x":[{"y":null}],"id":"o","type":"outbound-rtp"}])",
       [](const auto& list) {
         const auto& o = only<rb::OutboundRtpStats>(list);
         EXPECT_EQ(o.rtc.id, "o");
         // The durations are floating point, so the whole number 1 in the text is accepted and
         // becomes 1.0. The unknown key "x" is skipped together with its nested array.
         EXPECT_EQ(o.outbound.quality_limitation_durations, (rb::native::DurationMap{{"cpu", 1.0}, {"none", 0.5}}));
       }},
      {R"([{"ssrc":-1,"type":"inbound-rtp"}])", rejected},
      // Integer types: no fraction, no exponent, each within its width.
      {R"([{"type":"codec","clockRate":48000.0}])", rejected},
      {R"([{"type":"codec","channels":-1}])", rejected},
      {R"([{"type":"codec","clockRate":null}])", rejected},
      {R"([{"type":"inbound-rtp","ssrc":4294967295}])",
       [](const auto& list) { EXPECT_EQ(only<rb::InboundRtpStats>(list).stream.ssrc, 4294967295U); }},
      {R"([{"type":"inbound-rtp","ssrc":4294967296}])", rejected},
      {R"([{"type":"inbound-rtp","packetsLost":-5}])",
       [](const auto& list) { EXPECT_EQ(only<rb::InboundRtpStats>(list).received.packets_lost, -5); }},
      {R"([{"type":"inbound-rtp","packetsReceived":-5}])", rejected},
      {R"([{"type":"inbound-rtp","framesReceived":5000000000}])",
       [](const auto& list) { EXPECT_EQ(only<rb::InboundRtpStats>(list).inbound.frames_received, 5000000000U); }},
      {R"([{"type":"inbound-rtp","framesDecoded":5000000000}])", rejected},
      {R"([{"type":"inbound-rtp","frameWidth":1.28e3}])", rejected},
      {R"([{"type":"outbound-rtp","bytesSent":5.0}])", rejected},
      {R"([{"type":"outbound-rtp","bytesSent":1.2e+16}])", rejected},
      {R"([{"type":"outbound-rtp","bytesSent":18446744073709551615}])",
       [](const auto& list) { EXPECT_EQ(only<rb::OutboundRtpStats>(list).sent.bytes_sent, 18446744073709551615U); }},
      {R"([{"type":"outbound-rtp","bytesSent":18446744073709551616}])", rejected},
      {R"([{"type":"codec","timestamp":-9223372036854775808}])",
       [](const auto& list) { EXPECT_EQ(only<rb::CodecStats>(list).rtc.timestamp, INT64_MIN); }},
      {R"([{"type":"codec","timestamp":9223372036854775808}])", rejected},
      {R"([{"type":"local-candidate","port":-1,"priority":2130706431}])",
       [](const auto& list) {
         // The port is a signed 32-bit field, so -1 is kept as it stands, while 2147483648, one
         // past the maximum, is refused in the next case.
         EXPECT_EQ(only<rb::LocalCandidateStats>(list).candidate.port, -1);
         EXPECT_EQ(only<rb::LocalCandidateStats>(list).candidate.priority, 2130706431);
       }},
      {R"([{"type":"local-candidate","port":2147483648}])", rejected},
      {R"([{"type":"data-channel","dataChannelIdentifier":-2147483649}])", rejected},
      // Floats take any number; other types take only their own.
      {R"([{"type":"inbound-rtp","framesPerSecond":30,"jitter":0.25}])",
       [](const auto& list) {
         // The text has 30 without a fraction. Floats accept integers, but integers do not accept
         // floats.
         EXPECT_EQ(only<rb::InboundRtpStats>(list).inbound.frames_per_second, 30.0);
         EXPECT_EQ(only<rb::InboundRtpStats>(list).received.jitter, 0.25);
       }},
      {R"([{"type":"inbound-rtp","powerEfficientDecoder":1}])", rejected},
      {R"([{"type":"data-channel","label":5}])", rejected},
      {R"([{"type":"remote-inbound-rtp","roundTripTime":null}])", rejected},
      // A key twice in a dictionary; keys nobody names.
      {R"([{"type":"codec","id":"a","id":"b"}])", rejected},
      {R"([{"type":"codec","payloadType":96,"packetsReceived":[1,{"jitter":null}],"SSRC":true}])",
       [](const auto& list) { EXPECT_EQ(only<rb::CodecStats>(list).codec.payload_type, 96U); }},
      // "track" keeps nothing; "stream" lets RtcStats take "id".
      {R"([{"type":"track","id":"a","active":true,"id":"b"}])",
       [](const auto& list) { EXPECT_TRUE(std::holds_alternative<rb::Track>(list.at(0))); }},
      {R"([{"type":"stream","id":"a","streamIdentifier":"b"}])",
       [](const auto& list) {
         // Both dictionaries could claim "id", but a key is given to one only. The common part
         // takes it, so the first field of the stream's own part stays empty.
         const auto& s = only<rb::StreamStats>(list);
         EXPECT_EQ(s.rtc.id, "a");
         EXPECT_EQ(s.stream, (sd::StreamStats{"", "b"}));
       }},
      // Enumerations: their wire strings exactly; null only where nullable.
      {R"([{"type":"outbound-rtp","qualityLimitationReason":"bandwidth"}])",
       [](const auto& list) {
         EXPECT_EQ(only<rb::OutboundRtpStats>(list).outbound.quality_limitation_reason,
                   rb::QualityLimitationReason::bandwidth);
       }},
      {R"([{"type":"outbound-rtp","qualityLimitationReason":"Bandwidth"}])", rejected},
      {R"([{"type":"outbound-rtp","qualityLimitationDurations":{"cpu":"1"}}])", rejected},
      {R"([{"type":"outbound-rtp","qualityLimitationDurations":{"cpu":1,"cpu":2}}])",
       [](const auto& list) {
         // In this map a repeated key is allowed and the last value wins, 2 over 1. That differs
         // from the fields of a record, where a repeated key rejects the whole report.
         EXPECT_EQ(only<rb::OutboundRtpStats>(list).outbound.quality_limitation_durations.at("cpu"), 2.0);
       }},
      {R"([{"type":"outbound-rtp","qualityLimitationDurations":[1]}])", rejected},
      {R"([{"type":"transport"}])",
       [](const auto& list) {
         // What a missing enumeration becomes depends on its field: the two roles fall back to
         // `unknown`, while the two states are optional and stay absent. It goes with the null
         // rule tested further down, where a null role is refused.
         const auto& t = only<rb::TransportStats>(list).transport;
         EXPECT_EQ(t.ice_role, rb::IceRole::unknown);
         EXPECT_EQ(t.dtls_role, rb::DtlsRole::unknown);
         EXPECT_FALSE(t.dtls_state);
         EXPECT_FALSE(t.ice_state);
       }},
      {R"([{"type":"transport","dtlsState":"connecting","iceState":"checking","dtlsState":null}])", rejected},
      {R"([{"type":"transport","dtlsState":"connecting","iceState":"checking","rtcpTransportStatsId":"x"}])",
       [](const auto& list) {
         // The two states have separate vocabularies. "connecting" is valid for DTLS here, and the
         // next case refuses the same word as an ICE state.
         const auto& t = only<rb::TransportStats>(list).transport;
         EXPECT_EQ(t.dtls_state, rb::DtlsTransportState::connecting);
         EXPECT_EQ(t.ice_state, rb::IceTransportState::checking);
       }},
      {R"([{"type":"transport","iceState":"connecting"}])", rejected},
      {R"([{"type":"transport","iceRole":null}])", rejected},
      {R"([{"type":"data-channel","state":null}])",
       [](const auto& list) { EXPECT_FALSE(only<rb::DataChannelStats>(list).dc.state); }},
      {R"([{"type":"data-channel","state":"Open"}])", rejected},
      {R"([{"type":"candidate-pair","state":"in-progress","nominated":true}])",
       [](const auto& list) {
         // The wire string has a hyphen, which a C++ name cannot have, so the enumerator is
         // spelled with an underscore. The text is matched exactly, and "inprogress" is refused
         // below.
         const auto& p = only<rb::CandidatePairStats>(list).candidate_pair;
         EXPECT_EQ(p.state, rb::IceCandidatePairState::in_progress);
         EXPECT_TRUE(p.nominated);
       }},
      {R"([{"type":"candidate-pair","state":"inprogress"}])", rejected},
      {R"([{"type":"candidate-pair","nominated":null}])", rejected},
      {R"([{"type":"remote-candidate","networkType":null,"relayProtocol":"tls","tcpType":"so"}])",
       [](const auto& list) {
         // Null is accepted for the network type and reads as absent. The same null for "address"
         // is refused two cases later, because that field is not nullable.
         const auto& c = only<rb::RemoteCandidateStats>(list).candidate;
         EXPECT_FALSE(c.network_type);
         EXPECT_EQ(c.relay_protocol, rb::IceServerTransportProtocol::tls);
         EXPECT_EQ(c.tcp_type, rb::IceTcpCandidateType::so);
       }},
      {R"([{"type":"remote-candidate","relayProtocol":"TLS"}])", rejected},
      {R"([{"type":"remote-candidate","address":null}])", rejected},
      {R"([{"type":"media-source","kind":"video","width":1920,"framesPerSecond":30,"totalSamplesCaptured":4294967296}])",
       [](const auto& list) {
         // Every media source record has an audio and a video part, and both are filled whatever
         // "kind" says: this one is a video source and still keeps its audio sample count. That
         // count, 4294967296, needs more than 32 bits, and the next case refuses the same number
         // for a 32-bit counter.
         const auto& m = only<rb::MediaSourceStats>(list);
         EXPECT_EQ(m.video.width, 1920U);
         EXPECT_EQ(m.audio.total_samples_captured, 4294967296U);
       }},
      {R"([{"type":"media-source","droppedSamplesEvents":4294967296}])", rejected},
      {R"([{"type":"media-playout","kind":"audio","totalSamplesCount":480000}])",
       [](const auto& list) { EXPECT_EQ(only<rb::MediaPlayoutStats>(list).playout.total_samples_count, 480000U); }},
      {R"([{"type":"peer-connection","dataChannelsOpened":4294967296}])", rejected},
      {R"([{"type":"certificate","fingerprint":"AB"},{"type":"remote-outbound-rtp","remoteTimestamp":1700000000000}])",
       [](const auto& list) {
         // Stops the test if the size is wrong, since both entries are indexed directly. The order
         // of the list follows the order in the text.
         ASSERT_EQ(list.size(), 2U);
         EXPECT_EQ(std::get<rb::CertificateStats>(list[0]).certificate.fingerprint, "AB");
         EXPECT_EQ(std::get<rb::RemoteOutboundRtpStats>(list[1]).remote_outbound.remote_timestamp, 1700000000000.0);
       }},
      {R"([{"type":"remote-outbound-rtp","reportsSent":3.0}])", rejected},
  };
  for (const auto& c : cases) {
    // The cases share one test body, so a failure has to name the text it came from.
    SCOPED_TRACE(c.text);
    // Each text takes a full request with its slot, not just the parser, so the loop also goes
    // through far more requests than there are slots.
    const auto result = delivered(c.text);
    if (!c.check) {
      ASSERT_FALSE(result);
      // The caller learns only that the report was refused. The parser's detailed reason does not
      // travel with the error.
      EXPECT_EQ(result.error().error_type, rb::native::RtcErrorType::Internal);
      EXPECT_EQ(result.error().message, "get_stats report rejected");
    } else {
      // The streamed part is evaluated only when the assertion fails. Only then is the text parsed
      // a second time, directly, to print the reason; on success `error()` would have no value to
      // read.
      ASSERT_TRUE(result) << sr::parse_report(c.text).error().reason;
      c.check(*result);
    }
  }
  // Rejected reports have to give their slot back just like accepted ones.
  EXPECT_EQ(sr::in_flight(), 0U);
}

// A slot belongs to the request and is freed once, by whichever comes first: the completion or the
// loss of an unanswered context. The count is checked after each step, because a slot freed twice
// would let in more than eight, and one never freed would lower the bound for good.
TEST(StatsReport, TheNinthRequestIsBusyAndEveryEndFreesItsSlot) {
  std::vector<std::pair<std::shared_ptr<sr::StatsRequestContext>, rb::PendingStats>> eight;
  // Fills all eight slots; both halves are kept, since dropping a context here would free its slot
  // at once.
  for (int i = 0; i < 8; ++i) eight.push_back(*sr::begin());
  auto ninth = sr::begin();
  ASSERT_FALSE(ninth);
  EXPECT_EQ(ninth.error().message, "get_stats busy");
  // The refused request must not have been counted, so this is 8 and not 9.
  EXPECT_EQ(sr::in_flight(), 8U);

  // The glue drops a request unanswered: its waiter is told, its slot is free.
  eight[0].first.reset();
  // The waiter gets an error instead of blocking on an answer that can no longer come.
  EXPECT_EQ(sr::wait(eight[0].second).error().message, "get_stats cancelled");
  EXPECT_EQ(sr::in_flight(), 7U);
  // Brings the count back to eight, showing that the freed slot can be used again. The next step
  // starts from there.
  eight[0] = *sr::begin();

  // A waiter that went away: the completion frees the slot without reading the report.
  { auto dropped = std::move(eight[1].second); }
  // The text is no valid report, but with nobody waiting that has no effect; only the slot
  // matters, and the count goes from 8 to 7.
  eight[1].first->complete("not a report");
  EXPECT_EQ(sr::in_flight(), 7U);
  // The context goes away after it has completed. If its destructor freed the slot as well, the
  // count would drop to 6.
  eight[1].first.reset();
  EXPECT_EQ(sr::in_flight(), 7U) << "the completion already freed it";

  // All eight dropped unanswered, as a glue that cancels them would: each waiter hears it once.
  for (auto& [context, pending] : eight) context.reset();
  // The context at index 1 is already empty, so resetting it does nothing; the other seven take
  // the count from 7 to 0.
  EXPECT_EQ(sr::in_flight(), 0U);
  // Starts past index 1, whose waiter was given away above and can no longer be asked.
  for (size_t i = 2; i < eight.size(); ++i) {
    EXPECT_EQ(sr::wait(eight[i].second).error().message, "get_stats cancelled");
  }
  // After all these endings a fresh request still gets a slot, and dropping it unanswered returns
  // the count to zero.
  auto after = sr::begin();
  ASSERT_TRUE(after);
  after->first.reset();
  EXPECT_EQ(sr::in_flight(), 0U);
}

// The same bookkeeping with real connections, where libwebrtc decides when and on which thread an
// answer comes. Three rounds make 24 requests against a bound of eight, so slots left behind by
// one round would make the next one fail as busy.
TEST(StatsReport, ClosedConnectionsAnswerEveryRequestAndKeepNoSlot) {
  auto factory = rb::peer_connection_factory::create_peer_connection_factory(false, false);
  for (int round = 0; round < 3; ++round) {
    auto connection = *rb::peer_connection_factory::create_peer_connection(factory, rtc_test::loopback_configuration());
    std::vector<rb::PendingStats> asked;
    // Exactly as many as the bound allows, sent without waiting for an answer in between, so that
    // some may still be open when the connection closes.
    for (int i = 0; i < 8; ++i) asked.push_back(rb::peer_connection::get_stats(connection));
    rb::peer_connection::close(connection);
    for (auto& pending : asked) {
      // Blocks until the request has ended one way or the other. If a close could leave a request
      // without an end, the test would hang here.
      const auto answer = pending.get();
      // This libwebrtc answers what it had gathered even after the close; a request it dropped
      // would be cancelled. Never a refused report.
      if (!answer) {
        // The only error allowed. "get_stats busy" would point to a slot not given back, and
        // "get_stats report rejected" to a real report that the strict decoder cannot read.
        EXPECT_EQ(answer.error().message, "get_stats cancelled");
      }
    }
  }
  EXPECT_EQ(sr::in_flight(), 0U);
  // A connection that stays open while it is asked must deliver a real report, so here an error of
  // whatever kind fails the test, cancellation included.
  auto open = *rb::peer_connection_factory::create_peer_connection(factory, rtc_test::loopback_configuration());
  EXPECT_TRUE(rb::peer_connection::get_stats(open).get());
  rb::peer_connection::close(open);
}

}  // namespace
