// RTP records through the conversions: presence flags, narrowing, fmtp lines, and a
// read-modify-write that keeps what the caller did not touch.
#include <gtest/gtest.h>

#include <limits>

#include "rtc_binding/rtp_parameters.h"

namespace {

namespace codec = rtc_binding::rtp_codec_capability;

TEST(CodecCapability, ToGlueSplitsMimeTypeAndFormatLine) {
  auto glue = codec::to_glue({{"audio/opus", 48000, 2, "minptime=10;useinbandfec=1"}});
  ASSERT_EQ(glue.size(), 1u);
  EXPECT_EQ(glue[0].kind, 0);
  EXPECT_EQ(glue[0].name, "opus");
  EXPECT_EQ(glue[0].mime_type, "");
  EXPECT_TRUE(glue[0].has_clock_rate);
  EXPECT_EQ(glue[0].clock_rate, 48000);
  EXPECT_EQ(glue[0].num_channels, 2);
  EXPECT_FALSE(glue[0].has_preferred_payload_type);
  EXPECT_TRUE(glue[0].rtcp_feedback.empty());
  ASSERT_EQ(glue[0].parameters.size(), 2u);
  EXPECT_EQ(glue[0].parameters[1].key, "useinbandfec");
  EXPECT_EQ(glue[0].parameters[1].value, "1");
  EXPECT_EQ(codec::to_glue({{"video/H264/x", {}, {}, {}}})[0].name, "H264");
  for (const char* bad : {"Audio/opus", "text/plain", "opus"}) {
    EXPECT_THROW(codec::to_glue({{bad, {}, {}, {}}}), rtc_binding::native::FatalError) << bad;
  }
}

TEST(CodecCapability, FormatLineItemsSplitAtTheFirstEqualsOnly) {
  struct Case {
    std::string line;
    std::vector<std::pair<std::string, std::string>> pairs;
  };
  const Case cases[] = {
      {"0-15", {{"", "0-15"}}},
      {"", {{"", ""}}},
      // base64 keeps its padding: the value holds every "=" after the first.
      {"packetization-mode=1;sprop-parameter-sets=Z0IAH5WoFAFuQA==,aM48gA==",
       {{"packetization-mode", "1"}, {"sprop-parameter-sets", "Z0IAH5WoFAFuQA==,aM48gA=="}}},
      {"a=b=c", {{"a", "b=c"}}},
      {"x=1;;y=2", {{"x", "1"}, {"", ""}, {"y", "2"}}},
  };
  for (const auto& c : cases) {
    const auto pairs = codec::fmtp_to_pairs(c.line);
    ASSERT_EQ(pairs.size(), c.pairs.size()) << c.line;
    for (size_t i = 0; i < pairs.size(); ++i) {
      EXPECT_EQ(pairs[i].key, c.pairs[i].first) << c.line;
      EXPECT_EQ(pairs[i].value, c.pairs[i].second) << c.line;
    }
  }
}

TEST(Capabilities, FromGlueJoinsPairsAndMapsDirections) {
  rtc_glue::RtpCapabilities glue;
  glue.codecs.push_back({"video/VP8", "VP8", 1, true, 90000, true, 96, false, 0, {}, {{"apt", "96"}, {"x", "1"}}});
  glue.codecs.push_back({"audio/opus", "opus", 0, true, 48000, false, 0, true, 2, {}, {}});
  glue.codecs.push_back({"video/rtx", "rtx", 1, false, 0, false, 0, false, 0, {}, {{"", "0-15"}}});
  glue.header_extensions.push_back({"urn:x", true, 3, false, 2});
  const auto capabilities = rtc_binding::rtp_capabilities::from_glue(glue);
  EXPECT_EQ(capabilities.codecs[0].sdp_fmtp_line, "apt=96;x=1");
  EXPECT_EQ(capabilities.codecs[1].sdp_fmtp_line, std::nullopt);
  EXPECT_EQ(capabilities.codecs[1].channels, 2);
  EXPECT_EQ(capabilities.codecs[2].sdp_fmtp_line, "0-15");
  EXPECT_EQ(capabilities.header_extensions[0].direction, rtc_binding::RtpTransceiverDirection::RecvOnly);
  for (int32_t bad : {5, -1}) {
    rtc_glue::RtpCapabilities wrong;
    wrong.header_extensions.push_back({"urn:x", false, 0, false, bad});
    EXPECT_THROW(rtc_binding::rtp_capabilities::from_glue(wrong), rtc_binding::native::FatalError);
  }
}

TEST(Encodings, LargeBitRatesSaturateInsteadOfTurningNegative) {
  rtc_binding::RtpEncodingParameters encoding;
  encoding.max_bitrate = uint64_t{3'000'000'000};
  auto glue = rtc_binding::rtp_encoding_parameters::to_glue({encoding});
  EXPECT_TRUE(glue[0].has_max_bitrate_bps);
  EXPECT_EQ(glue[0].max_bitrate_bps, std::numeric_limits<int32_t>::max());
  encoding.max_bitrate = 2'500'000;
  EXPECT_EQ(rtc_binding::rtp_encoding_parameters::to_glue({encoding})[0].max_bitrate_bps, 2'500'000);
  encoding.max_bitrate.reset();
  glue = rtc_binding::rtp_encoding_parameters::to_glue({encoding});
  EXPECT_FALSE(glue[0].has_max_bitrate_bps);
  EXPECT_EQ(glue[0].max_bitrate_bps, 0);
}

TEST(Parameters, ReadModifyWriteKeepsUntouchedFields) {
  rtc_glue::RtpParameters read;
  read.transaction_id = "tx-7";
  read.mid = "0";
  read.codecs.push_back({"audio/opus",
                         "opus",
                         0,
                         111,
                         true,
                         48000,
                         true,
                         2,
                         false,
                         0,
                         false,
                         0,
                         {{2, true, 1}, {4, false, 0}},
                         {{"minptime", "10"}}});
  read.header_extensions.push_back({"urn:ietf:params:rtp-hdrext:sdes:mid", 4, true});
  rtc_glue::RtpEncodingParameters encoding;
  encoding.has_ssrc = true;
  encoding.ssrc = 1234;
  encoding.bitrate_priority = 2.0;
  encoding.network_priority = 3;
  encoding.has_min_bitrate_bps = true;
  encoding.min_bitrate_bps = 30000;
  encoding.has_num_temporal_layers = true;
  encoding.num_temporal_layers = 2;
  encoding.adaptive_ptime = true;
  encoding.rid = "q";
  read.encodings.push_back(encoding);
  read.rtcp = {true, 99, "cname-1", true, false};
  read.has_degradation_preference = true;
  read.degradation_preference = 2;

  auto parameters = rtc_binding::rtp_parameters::from_glue(read);
  EXPECT_EQ(parameters.encodings[0].priority, rtc_binding::Priority::High);
  EXPECT_EQ(parameters.codecs[0].payload_type, 111);
  EXPECT_EQ(parameters.codecs[0].rtcp_feedback[0].message_type, 1);
  EXPECT_EQ(parameters.codecs[0].rtcp_feedback[1].message_type, std::nullopt);
  parameters.encodings[0].active = false;
  parameters.encodings[0].max_framerate = 15.0;
  const auto written = rtc_binding::rtp_parameters::to_glue(std::move(parameters));

  EXPECT_EQ(written.transaction_id, "tx-7");
  EXPECT_EQ(written.mid, "0");
  EXPECT_EQ(written.header_extensions[0].uri, "urn:ietf:params:rtp-hdrext:sdes:mid");
  EXPECT_TRUE(written.header_extensions[0].encrypted);
  EXPECT_EQ(written.rtcp.cname, "cname-1");
  EXPECT_FALSE(written.rtcp.mux);
  EXPECT_TRUE(written.rtcp.reduced_size);
  EXPECT_EQ(written.rtcp.ssrc, 99u);
  EXPECT_TRUE(written.has_degradation_preference);
  EXPECT_EQ(written.degradation_preference, 2);
  EXPECT_EQ(written.codecs[0].parameters[0].value, "10");
  EXPECT_TRUE(written.codecs[0].rtcp_feedback[0].has_message_type);
  const auto& out = written.encodings[0];
  EXPECT_FALSE(out.active);
  EXPECT_TRUE(out.has_max_framerate);
  EXPECT_EQ(out.ssrc, 1234u);
  EXPECT_EQ(out.network_priority, 3);
  EXPECT_EQ(out.rid, "q");
  // Fields the caller did not touch go back as they were read.
  EXPECT_EQ(out.bitrate_priority, 2.0);
  EXPECT_TRUE(out.has_min_bitrate_bps);
  EXPECT_EQ(out.min_bitrate_bps, 30000);
  EXPECT_EQ(out.num_temporal_layers, 2);
  EXPECT_TRUE(out.adaptive_ptime);

  read.encodings[0].network_priority = 4;
  EXPECT_THROW(rtc_binding::rtp_parameters::from_glue(read), rtc_binding::native::FatalError);
}

}  // namespace
