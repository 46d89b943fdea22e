// The room's statistics condensed into the RTP part of the voice statistics.
#include <gtest/gtest.h>

#include "src/native_voice/stats_probes.h"

namespace {

using namespace quorin::native_voice;
using nlohmann::json;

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

TEST(StatsProbes, ThePrimaryOutboundStreamHasTheMostPackets) {
  auto s = condense_rtp_stats({{outbound(1, 100), outbound(2, 250)}, {}});
  EXPECT_EQ(s.packets_sent, 250U);
  EXPECT_EQ(s.outbound_ssrc, 2U);
  EXPECT_EQ(s.outbound_streams.size(), 2U);
  ASSERT_TRUE(s.packet_send_delay_ms);
  EXPECT_DOUBLE_EQ(*s.packet_send_delay_ms, 0.5 / 250 * 1000);
  EXPECT_EQ(condense_rtp_stats({{outbound(1, 100), outbound(2, 100)}, {}}).outbound_ssrc, 2U) << "a tie: the later";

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
  auto s = condense_rtp_stats({{remote}, {inbound("a", 0.004, 300, 0), inbound("b", 0.012, 10, 50), video}});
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
  EXPECT_EQ(
      condense_rtp_stats(
          {{},
           {{{"type", "inbound-rtp"}, {"kind", "audio"}, {"concealedSamples", 300}, {"totalSamplesReceived", 48000}}}})
          .concealed_pct.value(),
      0.625);
}

}  // namespace
