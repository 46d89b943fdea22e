// What a share request may ask for, what it gives, and the share's summary line.
#include <gtest/gtest.h>

#include "src/native_share/rules.h"
#include "src/native_share/summary.h"
#include "tests/support/stats_entries.h"

namespace quorin::native_share {
namespace {

TEST(ShareRules, TheLegTakesSecureAddressesAndPlainOnesOnlyToThisMachine) {
  const std::pair<const char*, bool> cases[] = {
      {"wss://", false},
      {"wss://r", true},
      {"wss://media.example/rtc?x=1", true},
      {"ws://localhost:7880/rtc", true},
      {"ws://user@127.0.0.1:7880", true},
      {"ws://a@b@127.0.0.1", true},
      {"ws://[::1]:7880", true},
      {"ws://[::1]", true},
      {"ws://localhost:", false},
      {"ws://localhost:78a0", false},
      {"ws://lan-host", false},
      {"ws://lan-host:7880/rtc", false},
      {"ws://127.0.0.1.example", false},
      {"WSS://r", false},
      {"https://r", false},
      {"", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(leg_helper(url), allowed) << url;
}

records::ПросьбаПоказа request_of(std::size_t url, std::size_t token, std::size_t source) {
  records::ПросьбаПоказа r;
  r.url = "wss://" + std::string(url - 6, 'a');
  r.token = std::string(token, 't');
  r.sourceId = std::string(source, 's');
  return r;
}

TEST(ShareRules, SizesAreCountedInBytesToTheirLimits) {
  // An empty answer means accepted, and the limits themselves are allowed. The next three lines
  // put one field a byte over while the other two stay at their limits, so the refusal can come
  // from that field alone.
  EXPECT_EQ(check_request(request_of(2048, 8192, 64)), "");
  EXPECT_EQ(check_request(request_of(2049, 8192, 64)), kWrongSize);
  EXPECT_EQ(check_request(request_of(2048, 8193, 64)), kWrongSize);
  EXPECT_EQ(check_request(request_of(2048, 8192, 65)), kWrongSize);
  auto plain = request_of(20, 10, 10);
  plain.url = "ws://lan-host";
  EXPECT_EQ(check_request(plain), kTlsOnly);
}

TEST(ShareRules, ControlBytesInTheAddressOrTheTokenAreRefused) {
  auto r = request_of(20, 10, 10);
  // The scheme is acceptable here, so the line break is what gets the address refused. The same
  // fault in a token is answered with the size refusal instead.
  r.url = "wss://room.example/\r\nHost: other";
  EXPECT_EQ(check_request(r), kTlsOnly);
  r = request_of(20, 10, 10);
  r.token = "abc\ndef";
  EXPECT_EQ(check_request(r), kWrongSize);
  // 0x7F lies above the printable range, so a check for bytes below 0x20 would let it through.
  r.token = std::string("abc\x7f", 4);
  EXPECT_EQ(check_request(r), kWrongSize);
}

TEST(ShareRules, SettingsAreClampedFromTheRequest) {
  struct Case {
    std::uint32_t max_bitrate, fps, max_side;
    ShareSettings want;
  };
  // The bitrate is held to 500'000..50'000'000, the frame rate to 1..60 and the longer side to
  // 240..3840. The initial bitrate is the lower of the cap and 2'500'000: a cap of 3'000'000
  // starts at 2'500'000, a cap of 500'000 at 500'000.
  const Case cases[] = {
      {0, 0, 100, {500'000, 500'000, 1, 240}},
      {3'000'000, 90, 5000, {3'000'000, 2'500'000, 60, 3840}},
      {80'000'000, 30, 1920, {50'000'000, 2'500'000, 30, 1920}},
  };
  for (const auto& c : cases) {
    records::ПросьбаПоказа r;
    r.maxBitrate = c.max_bitrate;
    r.fps = c.fps;
    r.maxSide = c.max_side;
    const auto got = settings_of(r);
    EXPECT_EQ(got.bitrate_cap, c.want.bitrate_cap);
    EXPECT_EQ(got.initial_bitrate, c.want.initial_bitrate);
    EXPECT_EQ(got.fps, c.want.fps);
    EXPECT_EQ(got.max_side, c.want.max_side);
  }
}

TEST(ShareRules, TheParentIdentityLosesTheLegEnding) {
  // The ending is `~v` as a whole: a bare `v` or another letter after the tilde is left alone.
  EXPECT_EQ(parent_identity("anna~v"), "anna");
  EXPECT_EQ(parent_identity("anna"), "anna");
  EXPECT_EQ(parent_identity("v"), "v");
  EXPECT_EQ(parent_identity("~a"), "~a");
}

TEST(ShareRules, RoomErrorsLoseTheTokenAndTheAddressQuery) {
  const std::string token(8192, 'k');
  const auto text =
      scrub("refused " + token + " at wss://r/rtc?access_token=secret", "wss://r/rtc?access_token=secret", token);
  // The letter also occurs in the parameter name `access_token`, so this fails if the token
  // survives in part or if the query loses its value but keeps its name.
  EXPECT_EQ(text.find('k'), std::string::npos);
  EXPECT_EQ(text.find("secret"), std::string::npos);
  EXPECT_NE(text.find("refused"), std::string::npos);
}

TEST(ShareSummary, TheLineNamesRateCeilingAndPriority) {
  ShareSummary s;
  // Zero seconds must not divide by zero: the 42 frames are reported as 42.0 per second, as if one
  // second had passed. Bitrates are cut to whole kilobits, so 2'500'999 prints as 2500.
  s.seconds = 0;
  s.width = 1280;
  s.height = 720;
  s.frames = 42;
  s.target_bitrate = 2'500'999;
  s.lowest_target = 1'200'000;
  s.gpu_class = 4;
  EXPECT_EQ(
      viewer_ceiling_log(s),
      "[показ·итог] 0 с · 1280×720 · захват 42.0 к/с (42 кадров) · кодер пропустил 0 · мимо частоты 0 · опорных 0 "
      "(просьб 0) · цель 2500 кбит/с (наименьшая 1200) · потолок зрителя не держал · очередь видеокарты высокая · "
      "сбоев видеокарты 0 · пересборок 0");
  // 42 frames over 4 seconds give 10.5. A nonzero lowest ceiling switches the wording from "did
  // not hold" to "held".
  s.seconds = 4;
  s.lowest_ceiling = 800'000;
  s.gpu_class = 5;
  const auto line = viewer_ceiling_log(s);
  EXPECT_NE(line.find("захват 10.5 к/с"), std::string::npos) << line;
  EXPECT_NE(line.find("потолок зрителя держал, наименьший 800 кбит/с"), std::string::npos);
  EXPECT_NE(line.find("очередь видеокарты реального времени"), std::string::npos);
  s.gpu_class = 2;
  EXPECT_NE(viewer_ceiling_log(s).find("очередь видеокарты обычная"), std::string::npos);
}

TEST(ShareSummary, StatisticsWithoutOutboundVideoGiveTheZeroRecord) {
  // One entry is outbound but audio, the other is video but inbound. Both conditions must hold in
  // the same entry, so neither counts.
  const auto none = stats_video(test_support::stats_entries(
      nlohmann::json::array({{{"type", "outbound-rtp"}, {"kind", "audio"}, {"id", "a"}, {"bytesSent", 7}},
                             {{"type", "inbound-rtp"}, {"kind", "video"}, {"id", "i"}}})));
  EXPECT_EQ(none, [] {
    quorin::rtc_binding::OutboundRtpStats zero;
    zero.stream.kind = "video";
    return zero;
  }());
  const auto video = stats_video(test_support::stats_entries(nlohmann::json::array(
      {{{"type", "inbound-rtp"}, {"kind", "video"}, {"id", "i"}},
       {{"type", "outbound-rtp"}, {"kind", "video"}, {"id", "v"}, {"frameWidth", 1280}, {"bytesSent", 9000}},
       {{"type", "outbound-rtp"}, {"kind", "video"}, {"id", "later"}}})));
  // The inbound entry before it is skipped, and of the two outbound video entries the first one
  // wins.
  EXPECT_EQ(video.rtc.id, "v");
  EXPECT_EQ(video.outbound.frame_width, 1280U);
  EXPECT_EQ(video.sent.bytes_sent, 9000U);
}

}  // namespace
}  // namespace quorin::native_share
