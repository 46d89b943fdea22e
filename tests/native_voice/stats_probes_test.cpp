// The room's statistics condensed into the RTP part of the voice statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "src/native_voice/stats_probes.h"
#include "tests/support/stats_entries.h"

namespace {

using namespace quorin::native_voice;
using nlohmann::json;
namespace room = quorin::room;

json outbound(std::uint32_t ssrc, std::uint64_t sent) {
  return {{"type", "outbound-rtp"}, {"kind", "audio"},         {"ssrc", ssrc},
          {"packetsSent", sent},    {"bytesSent", sent * 100}, {"totalPacketSendDelay", 0.5},
          {"targetBitrate", 32000}};
}

json inbound(std::string track, double jitter, std::uint64_t concealed, std::uint64_t silent) {
  return {{"type", "inbound-rtp"},
          {"kind", "audio"},
          {"ssrc", 7},
          {"trackIdentifier", track},
          {"packetsReceived", 500},
          {"packetsLost", 3},
          {"jitter", jitter},
          {"concealedSamples", concealed},
          {"silentConcealedSamples", silent},
          {"totalSamplesReceived", 24000},
          {"jitterBufferDelay", 1.2},
          {"jitterBufferEmittedCount", 24000}};
}

room::StatsReport report(const json& publisher, const json& subscriber = json::array()) {
  return {test_support::stats_entries(publisher), test_support::stats_entries(subscriber)};
}

TEST(StatsProbes, ThePrimaryOutboundStreamHasTheMostPackets) {
  auto s = condense_rtp_stats(report(json::array({outbound(1, 100), outbound(2, 250)})));
  EXPECT_EQ(s.packets_sent, 250U);
  EXPECT_EQ(s.outbound_ssrc, 2U);
  EXPECT_EQ(s.outbound_streams.size(), 2U);
  ASSERT_TRUE(s.packet_send_delay_ms);
  EXPECT_DOUBLE_EQ(*s.packet_send_delay_ms, 0.5 / 250 * 1000);
  EXPECT_EQ(condense_rtp_stats(report(json::array({outbound(1, 100), outbound(2, 100)}))).outbound_ssrc, 2U)
      << "a tie: the later";

  auto none = condense_rtp_stats({});
  EXPECT_EQ(none.packets_sent, 0U);
  EXPECT_EQ(none.outbound_ssrc, 0U);
  EXPECT_FALSE(none.packet_send_delay_ms);
  EXPECT_FALSE(none.jitter_buffer_delay_ms);
  EXPECT_FALSE(none.concealed_pct);
  EXPECT_TRUE(none.inbound_loss.empty());
}

TEST(StatsProbes, InboundAndRemoteEntries) {
  const json remote = {{"type", "remote-inbound-rtp"},
                       {"kind", "audio"},
                       {"roundTripTimeMeasurements", 0},
                       {"roundTripTime", 0.1},
                       {"fractionLost", 0.25},
                       {"jitter", 0.002},
                       {"packetsLost", 4}};
  const json video = {{"type", "inbound-rtp"}, {"kind", "video"}, {"packetsReceived", 9999}};
  auto s = condense_rtp_stats(
      report(json::array({remote}), json::array({inbound("a", 0.004, 300, 0), inbound("b", 0.012, 10, 50), video})));
  EXPECT_FALSE(s.rtt_ms);
  EXPECT_DOUBLE_EQ(*s.remote_fraction_lost, 0.25);
  EXPECT_DOUBLE_EQ(*s.remote_jitter_ms, 2.0);
  EXPECT_EQ(s.remote_packets_lost, 4);
  EXPECT_EQ(s.inbound_tracks, 2U);
  EXPECT_DOUBLE_EQ(s.inbound_jitter_ms, 12.0);
  EXPECT_EQ(s.inbound_packets_received, 1000U);
  EXPECT_EQ(s.inbound_loss.at(0).loud_concealed, 300U);
  EXPECT_EQ(s.inbound_loss.at(1).loud_concealed, 0U) << "more silent than concealed";
  EXPECT_DOUBLE_EQ(*s.concealed_pct, 310.0 / 48000 * 100);
  EXPECT_DOUBLE_EQ(*s.jitter_buffer_delay_ms, 2.4 / 48000 * 1000);
  EXPECT_EQ(condense_rtp_stats(report(json::array(), json::array({{{"type", "inbound-rtp"},
                                                                   {"kind", "audio"},
                                                                   {"concealedSamples", 300},
                                                                   {"totalSamplesReceived", 48000}}})))
                .concealed_pct.value(),
            0.625);
}

json entry(const char* type, json fields) {
  fields["type"] = type;
  return fields;
}

// JSON cannot carry NaN; a record's jitter can.
room::StatsReport with_jitter(room::StatsReport r, std::size_t index, double jitter) {
  std::get<quorin::rtc_binding::InboundRtpStats>(r.subscriber.at(index)).received.jitter = jitter;
  return r;
}

// Every rule of the condensing, one row each: the report and what the record must show.
TEST(StatsProbes, EveryRuleOfTheCondensing) {
  using quorin::records::VoiceStats;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    room::StatsReport report;
    std::function<void(const VoiceStats&)> check;
  };
  const std::vector<Case> cases{
      {"no outbound audio entry", report(json::array({entry("outbound-rtp", {{"kind", "video"}, {"packetsSent", 9}})})),
       [](const VoiceStats& s) {
         EXPECT_EQ(s.packets_sent, 0U);
         EXPECT_EQ(s.bytes_sent, 0U);
         EXPECT_EQ(s.outbound_ssrc, 0U);
         EXPECT_FALSE(s.packet_send_delay_ms);
         EXPECT_TRUE(s.outbound_streams.empty());
       }},
      {"the stream with more packets is primary", report(json::array({outbound(1, 100), outbound(2, 250)})),
       [](const VoiceStats& s) {
         EXPECT_EQ(s.outbound_ssrc, 2U);
         EXPECT_EQ(s.bytes_sent, 25000U);
         EXPECT_EQ(s.target_bitrate_bps, 32000);
         EXPECT_EQ(s.outbound_streams, (std::vector<std::pair<std::uint32_t, std::uint64_t>>{{1, 100}, {2, 250}}));
       }},
      {"a fewer-packet stream after the primary stays secondary",
       report(json::array({outbound(1, 250), outbound(2, 100)})),
       [](const VoiceStats& s) {
         EXPECT_EQ(s.outbound_ssrc, 1U);
         EXPECT_EQ(s.outbound_streams.size(), 2U);
       }},
      {"equal packets: the later one", report(json::array({outbound(1, 100), outbound(2, 100)})),
       [](const VoiceStats& s) { EXPECT_EQ(s.outbound_ssrc, 2U); }},
      {"a first stream without packets is primary without a send delay", report(json::array({outbound(5, 0)})),
       [](const VoiceStats& s) {
         EXPECT_EQ(s.outbound_ssrc, 5U);
         EXPECT_FALSE(s.packet_send_delay_ms);
       }},
      {"remote inbound without round-trip measurements",
       report(json::array({entry("remote-inbound-rtp", {{"kind", "audio"},
                                                        {"roundTripTimeMeasurements", 0},
                                                        {"roundTripTime", 0.1},
                                                        {"fractionLost", 0.25},
                                                        {"jitter", 0.002},
                                                        {"packetsLost", -1}})})),
       [](const VoiceStats& s) {
         EXPECT_FALSE(s.rtt_ms);
         EXPECT_EQ(s.remote_fraction_lost, 0.25);
         EXPECT_EQ(s.remote_jitter_ms, 2.0);
         EXPECT_EQ(s.remote_packets_lost, -1);
       }},
      {"remote inbound with measurements",
       report(json::array(
           {entry("remote-inbound-rtp", {{"kind", "audio"}, {"roundTripTimeMeasurements", 3}, {"roundTripTime", 0.04}}),
            entry("remote-inbound-rtp", {{"kind", "video"}, {"roundTripTimeMeasurements", 3}, {"roundTripTime", 9}})})),
       [](const VoiceStats& s) { EXPECT_EQ(s.rtt_ms, 40.0); }},
      {"media source, audio only, the last one read",
       report(json::array({entry("media-source", {{"kind", "audio"}, {"audioLevel", 0.1}}),
                           entry("media-source", {{"kind", "audio"},
                                                  {"audioLevel", 0.5},
                                                  {"totalSamplesCaptured", 48000},
                                                  {"totalCaptureDelay", 0.96},
                                                  {"droppedSamplesEvents", 2},
                                                  {"echoReturnLoss", -3.5},
                                                  {"echoReturnLossEnhancement", 12.25}}),
                           entry("media-source", {{"kind", "video"}, {"audioLevel", 0.9}})})),
       [](const VoiceStats& s) {
         EXPECT_EQ(s.source_audio_level, 0.5);
         EXPECT_EQ(s.samples_captured, 48000U);
         EXPECT_DOUBLE_EQ(*s.capture_delay_ms, 0.96 / 48000 * 1000);
         EXPECT_EQ(s.dropped_samples_events, 2U);
         EXPECT_EQ(s.echo_return_loss_db, -3.5);
         EXPECT_EQ(s.echo_return_loss_enhancement_db, 12.25);
       }},
      {"media source without samples has no capture delay",
       report(json::array({entry("media-source", {{"kind", "audio"}, {"totalCaptureDelay", 1.0}})})),
       [](const VoiceStats& s) { EXPECT_FALSE(s.capture_delay_ms); }},
      {"inbound audio sums, the loudest jitter and the jitter-buffer mean",
       report(json::array(), json::array({inbound("a", 0.004, 300, 0), inbound("b", 0.012, 10, 50)})),
       [](const VoiceStats& s) {
         EXPECT_EQ(s.inbound_tracks, 2U);
         EXPECT_EQ(s.inbound_packets_received, 1000U);
         EXPECT_EQ(s.inbound_packets_lost, 6);
         EXPECT_DOUBLE_EQ(s.inbound_jitter_ms, 12.0);
         EXPECT_EQ(s.concealed_samples, 310U);
         EXPECT_EQ(s.total_samples_received, 48000U);
         EXPECT_DOUBLE_EQ(*s.jitter_buffer_delay_ms, 2.4 / 48000 * 1000);
         ASSERT_EQ(s.inbound_streams.size(), 2U);
         EXPECT_EQ(s.inbound_streams[0], std::make_tuple(7U, std::uint64_t{500}, std::uint64_t{24000}));
         ASSERT_EQ(s.inbound_loss.size(), 2U);
         const auto& a = s.inbound_loss[0];
         EXPECT_EQ(a.track, "a");
         EXPECT_EQ(a.received, 500U);
         EXPECT_EQ(a.lost, 3);
         EXPECT_EQ(a.loud_concealed, 300U);
         EXPECT_EQ(a.samples, 24000U);
         EXPECT_EQ(a.jb_delay_s, 1.2);
         EXPECT_EQ(a.jb_emitted, 24000U);
         EXPECT_EQ(s.inbound_loss[1].loud_concealed, 0U) << "more silent than concealed";
       }},
      {"concealment as a share of the samples",
       report(json::array(),
              json::array({entry("inbound-rtp",
                                 {{"kind", "audio"}, {"concealedSamples", 300}, {"totalSamplesReceived", 48000}})})),
       [](const VoiceStats& s) { EXPECT_EQ(s.concealed_pct, 0.625); }},
      {"a NaN jitter leaves the loudest one",
       with_jitter(report(json::array(), json::array({inbound("a", 0.004, 0, 0), inbound("b", 0, 0, 0)})), 1, nan),
       [](const VoiceStats& s) { EXPECT_DOUBLE_EQ(s.inbound_jitter_ms, 4.0); }},
      {"no inbound audio; inbound video is ignored entirely",
       report(json::array(), json::array({entry("inbound-rtp", {{"kind", "video"},
                                                                {"packetsReceived", 9999},
                                                                {"jitterBufferDelay", 3},
                                                                {"jitterBufferEmittedCount", 3},
                                                                {"totalSamplesReceived", 5}})})),
       [](const VoiceStats& s) {
         EXPECT_EQ(s.inbound_tracks, 0U);
         EXPECT_EQ(s.inbound_packets_received, 0U);
         EXPECT_FALSE(s.jitter_buffer_delay_ms);
         EXPECT_FALSE(s.concealed_pct);
         EXPECT_TRUE(s.inbound_loss.empty());
         EXPECT_TRUE(s.inbound_streams.empty());
       }},
      {"audio playout, whatever its kind",
       report(json::array({entry(
                  "media-playout",
                  {{"totalSamplesCount", 48000}, {"synthesizedSamplesDuration", 0.25}, {"totalPlayoutDelay", 960}})}),
              json::array({entry("media-playout", {{"kind", "video"},
                                                   {"totalSamplesCount", 48000},
                                                   {"synthesizedSamplesDuration", 0.5},
                                                   {"totalPlayoutDelay", 1920}})})),
       [](const VoiceStats& s) {
         EXPECT_EQ(s.playout_samples, 96000U);
         EXPECT_DOUBLE_EQ(s.playout_synthesized_ms, 750.0);
         EXPECT_DOUBLE_EQ(*s.playout_delay_ms, 2880.0 / 96000 * 1000);
       }},
      {"no playout samples: no playout delay",
       report(json::array({entry("media-playout", {{"totalPlayoutDelay", 1}})})),
       [](const VoiceStats& s) { EXPECT_FALSE(s.playout_delay_ms); }},
      {"the nominated candidate pair; the subscriber's list is read after the publisher's",
       report(json::array(
                  {entry("candidate-pair",
                         {{"nominated", true}, {"currentRoundTripTime", 0.01}, {"availableOutgoingBitrate", 1e6}})}),
              json::array({entry("candidate-pair", {{"nominated", false}, {"currentRoundTripTime", 0.5}}),
                           entry("candidate-pair", {{"nominated", true}, {"currentRoundTripTime", 0.02}})})),
       [](const VoiceStats& s) {
         EXPECT_DOUBLE_EQ(*s.ice_rtt_ms, 20.0);
         EXPECT_EQ(s.available_outgoing_bps, 0.0) << "the later nominated pair has none";
       }},
      {"other entry types and the session part stay untouched",
       report(json::array({entry("codec", {{"kind", "audio"}, {"packetsSent", 5}}), entry("transport", {})})),
       [](const VoiceStats& s) {
         EXPECT_EQ(s.packets_sent, 0U);
         EXPECT_FALSE(s.ice_rtt_ms);
         EXPECT_EQ(s.uptime_ms, 0U);
         EXPECT_FALSE(s.recording_initialized);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.check(condense_rtp_stats(c.report));
  }
}

}  // namespace
