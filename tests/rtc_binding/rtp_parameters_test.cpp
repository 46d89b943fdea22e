// RTP records through their one conversion and the layer's checks: presence, narrowing, fmtp
// lines, and a read-modify-write that keeps what the caller did not touch.
#include <gtest/gtest.h>

#include <limits>

#include "rtc_binding/rtp_parameters.h"
#include "rtc_glue/src/rtp_parameters.h"

namespace {

namespace glue = quorin::rtc_glue;
namespace native = quorin::rtc_binding::native;
using quorin::rtc_binding::RtpCodecCapability;

// The type is cut at the slash into kind and name, and the format line becomes a map of
// parameters. A capability has no field for a preferred payload type or for feedback, so both stay
// empty instead of receiving made-up values.
TEST(CodecCapability, ToGlueSplitsMimeTypeAndFormatLine) {
  const auto converted = glue::to_webrtc(RtpCodecCapability{"audio/opus", 48000, 2, "minptime=10;useinbandfec=1"});
  // Zero is libwebrtc's number for audio.
  EXPECT_EQ(converted.kind, 0);
  EXPECT_EQ(converted.name, "opus");
  ASSERT_TRUE(converted.clock_rate.has_value());
  EXPECT_EQ(*converted.clock_rate, 48000);
  EXPECT_EQ(*converted.num_channels, 2);
  EXPECT_FALSE(converted.preferred_payload_type.has_value());
  EXPECT_TRUE(converted.rtcp_feedback.empty());
  ASSERT_EQ(converted.parameters.size(), 2u);
  EXPECT_EQ(converted.parameters.at("useinbandfec"), "1");
  // The name ends at a second slash: "video/H264/x" gives "H264", and the rest is dropped.
  EXPECT_EQ(glue::to_webrtc(RtpCodecCapability{"video/H264/x", {}, {}, {}}).name, "H264");
  // The check refuses a kind in the wrong case, a kind other than audio or video, and a type with
  // no slash at all.
  for (const char* bad : {"Audio/opus", "text/plain", "opus"}) {
    EXPECT_THROW(native::rtp_codec_capability::check_to_glue({{bad, {}, {}, {}}}), native::FatalError) << bad;
  }
  EXPECT_NO_THROW(native::rtp_codec_capability::check_to_glue({{"audio/opus", {}, {}, {}}, {"video/VP8", {}, {}, {}}}));
}

TEST(CodecCapability, FormatLineItemsSplitAtTheFirstEqualsOnly) {
  struct Case {
    std::string line;
    std::vector<std::pair<std::string, std::string>> pairs;
  };
  // An item without "=" becomes a value under an empty key, which the capabilities test below
  // shows being joined back to plain "0-15". Empty items are kept, not skipped: "x=1;;y=2" gives
  // three pairs, and the empty line gives one pair of empty strings.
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
    const auto pairs = glue::fmtp_to_pairs(c.line);
    // An assertion that stops the test, because the loop indexes both lists by the same counter.
    ASSERT_EQ(pairs.size(), c.pairs.size()) << c.line;
    for (size_t i = 0; i < pairs.size(); ++i) {
      EXPECT_EQ(pairs[i].first, c.pairs[i].first) << c.line;
      EXPECT_EQ(pairs[i].second, c.pairs[i].second) << c.line;
    }
  }
}

webrtc::RtpCodecCapability codec(cricket::MediaType kind, std::string name, std::optional<int> clock_rate,
                                 std::optional<int> channels, std::map<std::string, std::string> parameters) {
  webrtc::RtpCodecCapability capability;
  capability.kind = kind;
  capability.name = std::move(name);
  // Assigned only when given, so a codec such as "rtx" keeps libwebrtc's own default, and a
  // missing number can be told from a zero.
  if (clock_rate) capability.clock_rate = *clock_rate;
  if (channels) capability.num_channels = *channels;
  capability.parameters = std::move(parameters);
  return capability;
}

// The reverse direction: a parameter map becomes one format line. The map is sorted by key, so
// "apt" comes before "x" whatever order they were added in. With no parameters the line is absent,
// not an empty string, and an empty key writes its value alone, without "=".
TEST(Capabilities, FromGlueJoinsPairsAndMapsDirections) {
  webrtc::RtpCapabilities read;
  read.codecs.push_back(codec(cricket::MEDIA_TYPE_VIDEO, "VP8", 90000, {}, {{"apt", "96"}, {"x", "1"}}));
  read.codecs.push_back(codec(cricket::MEDIA_TYPE_AUDIO, "opus", 48000, 2, {}));
  read.codecs.push_back(codec(cricket::MEDIA_TYPE_VIDEO, "rtx", {}, {}, {{"", "0-15"}}));
  read.header_extensions.emplace_back("urn:x", 3, webrtc::RtpTransceiverDirection::kRecvOnly);
  const auto capabilities = glue::from_webrtc(read);
  native::rtp_capabilities::check_from_glue(capabilities);
  EXPECT_EQ(capabilities.codecs[0].sdp_fmtp_line, "apt=96;x=1");
  EXPECT_EQ(capabilities.codecs[1].sdp_fmtp_line, std::nullopt);
  EXPECT_EQ(capabilities.codecs[1].channels, 2);
  EXPECT_EQ(capabilities.codecs[2].sdp_fmtp_line, "0-15");
  EXPECT_EQ(capabilities.header_extensions[0].direction, quorin::rtc_binding::RtpTransceiverDirection::RecvOnly);
  // libwebrtc's directions run from 0 to 4, so these are the values just outside either end. They
  // must be refused, not passed on as a direction that does not exist.
  for (int32_t bad : {5, -1}) {
    webrtc::RtpCapabilities wrong;
    wrong.header_extensions.emplace_back("urn:x", 1, static_cast<webrtc::RtpTransceiverDirection>(bad));
    EXPECT_THROW(native::rtp_capabilities::check_from_glue(glue::from_webrtc(wrong)), native::FatalError);
  }
}

// The layer holds bit rates in 64 unsigned bits and libwebrtc in a signed 32-bit int. A plain cast
// of 3,000,000,000 would give -1,294,967,296; the conversion stops at 2,147,483,647 instead. A
// rate that fits, such as 2,500,000, goes through unchanged.
TEST(Encodings, LargeBitRatesSaturateInsteadOfTurningNegative) {
  quorin::rtc_binding::RtpTransceiverInit init;
  init.send_encodings.emplace_back();
  // A reference into `init`, so each later conversion sees the value set just before it.
  auto& encoding = init.send_encodings[0];
  encoding.max_bitrate = uint64_t{3'000'000'000};
  auto converted = glue::to_webrtc(init);
  EXPECT_TRUE(converted.send_encodings[0].max_bitrate_bps.has_value());
  EXPECT_EQ(*converted.send_encodings[0].max_bitrate_bps, std::numeric_limits<int32_t>::max());
  encoding.max_bitrate = 2'500'000;
  EXPECT_EQ(*glue::to_webrtc(init).send_encodings[0].max_bitrate_bps, 2'500'000);
  // An absent limit has to stay absent, since a zero would read as a real ceiling.
  encoding.max_bitrate.reset();
  converted = glue::to_webrtc(init);
  EXPECT_FALSE(converted.send_encodings[0].max_bitrate_bps.has_value());
}

// Sets parameters as libwebrtc would return them, converts them to the layer's record, changes two
// fields and converts back. Telling values are used throughout, for example `mux` false where
// libwebrtc defaults to true, so a field lost on the way would come back visibly different.
TEST(Parameters, ReadModifyWriteKeepsUntouchedFields) {
  webrtc::RtpParameters read;
  read.transaction_id = "tx-7";
  read.mid = "0";
  webrtc::RtpCodecParameters opus;
  opus.name = "opus";
  opus.kind = cricket::MEDIA_TYPE_AUDIO;
  opus.payload_type = 111;
  opus.clock_rate = 48000;
  opus.num_channels = 2;
  // One entry with a message type and one without, so both the present and the absent case make
  // the trip.
  opus.rtcp_feedback = {webrtc::RtcpFeedback(webrtc::RtcpFeedbackType::NACK, webrtc::RtcpFeedbackMessageType::PLI),
                        webrtc::RtcpFeedback(webrtc::RtcpFeedbackType::TRANSPORT_CC)};
  opus.parameters = {{"minptime", "10"}};
  read.codecs.push_back(opus);
  read.header_extensions.emplace_back("urn:ietf:params:rtp-hdrext:sdes:mid", 4, true);
  webrtc::RtpEncodingParameters encoding;
  encoding.ssrc = 1234;
  encoding.bitrate_priority = 2.0;
  encoding.network_priority = webrtc::Priority::kHigh;
  encoding.min_bitrate_bps = 30000;
  encoding.num_temporal_layers = 2;
  encoding.adaptive_ptime = true;
  encoding.rid = "q";
  read.encodings.push_back(encoding);
  read.rtcp.ssrc = 99;
  read.rtcp.cname = "cname-1";
  read.rtcp.reduced_size = true;
  read.rtcp.mux = false;
  read.degradation_preference = webrtc::DegradationPreference::MAINTAIN_RESOLUTION;

  auto parameters = glue::from_webrtc(read);
  native::rtp_parameters::check_from_glue(parameters);
  EXPECT_EQ(parameters.encodings[0].priority, quorin::rtc_binding::Priority::High);
  EXPECT_EQ(parameters.codecs[0].payload_type, 111);
  // PLI is 1 in libwebrtc's numbering; transport feedback has no message type, and that absence
  // must not turn into 0, which is a valid type.
  EXPECT_EQ(parameters.codecs[0].rtcp_feedback[0].message_type, 1);
  EXPECT_EQ(parameters.codecs[0].rtcp_feedback[1].message_type, std::nullopt);
  // These two fields are the only ones the caller changes; the checks below expect the rest as
  // read.
  parameters.encodings[0].active = false;
  parameters.encodings[0].max_framerate = 15.0;
  // The record is moved from here and must not be read again, which is why the checks use
  // `written`.
  const auto written = glue::to_webrtc(std::move(parameters));

  EXPECT_EQ(written.transaction_id, "tx-7");
  EXPECT_EQ(written.mid, "0");
  EXPECT_EQ(written.header_extensions[0].uri, "urn:ietf:params:rtp-hdrext:sdes:mid");
  EXPECT_TRUE(written.header_extensions[0].encrypt);
  EXPECT_EQ(written.rtcp.cname, "cname-1");
  EXPECT_FALSE(written.rtcp.mux);
  EXPECT_TRUE(written.rtcp.reduced_size);
  EXPECT_EQ(written.rtcp.ssrc, 99u);
  EXPECT_TRUE(written.degradation_preference.has_value());
  // MAINTAIN_RESOLUTION is 2 in libwebrtc's enumeration.
  EXPECT_EQ(static_cast<int>(*written.degradation_preference), 2);
  EXPECT_EQ(written.codecs[0].parameters.at("minptime"), "10");
  EXPECT_TRUE(written.codecs[0].rtcp_feedback[0].message_type.has_value());
  const auto& out = written.encodings[0];
  EXPECT_FALSE(out.active);
  EXPECT_TRUE(out.max_framerate.has_value());
  EXPECT_EQ(out.ssrc, 1234u);
  // kHigh is 3, the highest priority, so the 4 used at the end is the first value out of range.
  EXPECT_EQ(static_cast<int>(out.network_priority), 3);
  EXPECT_EQ(out.rid, "q");
  // Fields the caller did not touch go back as they were read.
  EXPECT_EQ(out.bitrate_priority, 2.0);
  EXPECT_TRUE(out.min_bitrate_bps.has_value());
  EXPECT_EQ(out.min_bitrate_bps, 30000);
  EXPECT_EQ(out.num_temporal_layers, 2);
  EXPECT_TRUE(out.adaptive_ptime);

  // `read` was not consumed by the first conversion, so it can be spoiled in one field and
  // converted again; the bad priority is then the only thing that can be refused.
  read.encodings[0].network_priority = static_cast<webrtc::Priority>(4);
  EXPECT_THROW(native::rtp_parameters::check_from_glue(glue::from_webrtc(read)), native::FatalError);
}

}  // namespace
