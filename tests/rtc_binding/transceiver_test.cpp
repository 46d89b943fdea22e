// Transceivers: directions, codec preferences, stopping, and RTP parameters through the glue.
#include <gtest/gtest.h>

#include <limits>
#include <iterator>
#include <sstream>

#include "rtc_binding/audio_source.h"
#include "rtc_binding/rtp_parameters.h"
#include "rtc_binding/rtp_transceiver.h"
#include "tests/rtc_binding/loopback.h"

namespace {

using namespace rtc_test;
namespace pc = quorin::rtc_binding::peer_connection;
namespace transceiver_ops = quorin::rtc_binding::rtp_transceiver;
namespace factory_ops = quorin::rtc_binding::peer_connection_factory;
using quorin::rtc_binding::RtpTransceiverDirection;

class Transceivers : public ::testing::Test {
 protected:
  quorin::rtc_binding::PeerConnectionFactory factory = factory_ops::create_peer_connection_factory(false, false);
  quorin::rtc_binding::PeerConnection make() {
    return *factory_ops::create_peer_connection(factory, loopback_configuration());
  }
};

// The payload types of the first "m=" line of that kind, in order.
std::vector<std::string> payload_types(const std::string& sdp, const std::string& kind) {
  std::istringstream lines(sdp);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.starts_with("m=" + kind)) {
      std::istringstream words(line);
      std::vector<std::string> fields{std::istream_iterator<std::string>(words), {}};
      return {fields.begin() + 3, fields.end()};
    }
  }
  return {};
}

TEST_F(Transceivers, DirectionsAreKeptAndReadBack) {
  auto connection = make();
  const RtpTransceiverDirection directions[] = {RtpTransceiverDirection::SendRecv, RtpTransceiverDirection::SendOnly,
                                                RtpTransceiverDirection::RecvOnly, RtpTransceiverDirection::Inactive};
  for (auto direction : directions) {
    auto transceiver =
        pc::add_transceiver_for_media(connection, quorin::rtc_binding::MediaType::Audio, {direction, {}, {}});
    ASSERT_TRUE(transceiver);
    EXPECT_EQ(transceiver_ops::direction(*transceiver), direction);
    EXPECT_EQ(transceiver_ops::mid(*transceiver), std::nullopt);
    EXPECT_FALSE(quorin::rtc_binding::rtp_sender::track(transceiver_ops::sender(*transceiver)));
  }
  EXPECT_EQ(pc::get_transceivers(connection).size(), 4u);
  EXPECT_NE(quorin::rtc_binding::debug(pc::get_transceivers(connection)[0]).find("mid: None"), std::string::npos);
  // A mid appears with the offer.
  auto offer = pc::create_offer(connection, {}).get();
  ASSERT_TRUE(pc::set_local_description(connection, std::move(*offer)).get());
  EXPECT_EQ(transceiver_ops::mid(pc::get_transceivers(connection)[0]), "0");
}

TEST_F(Transceivers, CodecPreferencesReorderPayloadTypes) {
  auto connection = make();
  auto transceiver = pc::add_transceiver_for_media(connection, quorin::rtc_binding::MediaType::Audio,
                                                   {RtpTransceiverDirection::SendRecv, {}, {}});
  ASSERT_TRUE(transceiver);
  auto capabilities = factory_ops::rtp_capabilities(factory, quorin::rtc_binding::MediaType::Audio);
  ASSERT_GE(capabilities.codecs.size(), 2u);
  EXPECT_EQ(capabilities.codecs[0].mime_type, "audio/opus");

  auto before = pc::create_offer(connection, {}).get();
  const auto default_order = payload_types(quorin::rtc_binding::jsep::session_description_to_string(*before), "audio");
  ASSERT_GE(default_order.size(), 2u);

  // Put the last codec first, and keep only two.
  std::vector<quorin::rtc_binding::RtpCodecCapability> preferred = {capabilities.codecs.back(),
                                                                    capabilities.codecs.front()};
  ASSERT_TRUE(transceiver_ops::set_codec_preferences(*transceiver, preferred));
  auto after = pc::create_offer(connection, {}).get();
  const auto order = payload_types(quorin::rtc_binding::jsep::session_description_to_string(*after), "audio");
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[1], default_order[0]);
  EXPECT_NE(order[0], default_order[0]);

  // A codec libwebrtc does not have is refused as a value.
  auto refused = transceiver_ops::set_codec_preferences(*transceiver, {{"audio/nonesuch", 8000, 1, {}}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().error_type, quorin::rtc_binding::RtcErrorType::Internal);
}

TEST_F(Transceivers, StopEndsTheTransceiver) {
  auto connection = make();
  auto transceiver = pc::add_transceiver_for_media(connection, quorin::rtc_binding::MediaType::Video,
                                                   {RtpTransceiverDirection::SendRecv, {}, {}});
  ASSERT_TRUE(transceiver);
  ASSERT_TRUE(transceiver_ops::stop(*transceiver));
  EXPECT_EQ(transceiver_ops::direction(*transceiver), RtpTransceiverDirection::Stopped);
  EXPECT_TRUE(transceiver_ops::stop(*transceiver));
}

TEST_F(Transceivers, SenderParametersRoundTripAndStaleTransactionsAreRefused) {
  Peer offerer, answerer;
  offerer.pc = make();
  answerer.pc = make();
  record_events(offerer);
  record_events(answerer);
  auto source = quorin::rtc_binding::audio_source::new_audio_track_source({}, 48000, 1, 0);
  auto track = factory_ops::create_audio_track(factory, "a", *source);
  auto transceiver = pc::add_transceiver(offerer.pc, track, {RtpTransceiverDirection::SendOnly, {"s"}, {}});
  ASSERT_TRUE(transceiver);
  ASSERT_TRUE(negotiate(offerer, answerer));
  auto sender = transceiver_ops::sender(*transceiver);
  auto sent_track = quorin::rtc_binding::rtp_sender::track(sender);
  ASSERT_TRUE(sent_track);
  EXPECT_TRUE(quorin::rtc_binding::media_stream_track::same_track(
      std::get<quorin::rtc_binding::RtcAudioTrack>(*sent_track), track));

  auto parameters = quorin::rtc_binding::rtp_sender::get_parameters(sender);
  ASSERT_EQ(parameters.encodings.size(), 1u);
  EXPECT_FALSE(parameters.rtcp.cname.empty());
  EXPECT_TRUE(parameters.encodings[0].ssrc.has_value());
  const auto cname = parameters.rtcp.cname;
  parameters.encodings[0].max_bitrate = uint64_t{5'000'000'000};
  parameters.encodings[0].priority = quorin::rtc_binding::Priority::High;
  ASSERT_TRUE(quorin::rtc_binding::rtp_sender::set_parameters(sender, parameters));

  auto reread = quorin::rtc_binding::rtp_sender::get_parameters(sender);
  EXPECT_EQ(reread.encodings[0].max_bitrate, uint64_t{std::numeric_limits<int32_t>::max()});
  EXPECT_EQ(reread.encodings[0].priority, quorin::rtc_binding::Priority::High);
  EXPECT_EQ(reread.encodings[0].ssrc, parameters.encodings[0].ssrc);
  EXPECT_EQ(reread.rtcp.cname, cname);
  EXPECT_FALSE(reread.header_extensions.empty());
  EXPECT_EQ(reread.header_extensions.size(), parameters.header_extensions.size());

  // A record from an earlier read, after another read, is refused.
  auto stale = quorin::rtc_binding::rtp_sender::get_parameters(sender);
  auto latest = quorin::rtc_binding::rtp_sender::get_parameters(sender);
  auto refused = quorin::rtc_binding::rtp_sender::set_parameters(sender, stale);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().error_type, quorin::rtc_binding::RtcErrorType::Internal);
  EXPECT_FALSE(refused.error().message.empty());
  EXPECT_TRUE(quorin::rtc_binding::rtp_sender::set_parameters(sender, latest));

  // The receiving side sees the stream with its id.
  ASSERT_TRUE(answerer.tracks.wait_count(1));
  auto event = answerer.tracks.items().front();
  EXPECT_EQ(quorin::rtc_binding::rtp_receiver::streams(event.receiver).size(), 1u);
  quorin::rtc_binding::rtp_receiver::set_jitter_buffer_minimum_delay(event.receiver, 0.5);
  quorin::rtc_binding::rtp_receiver::set_jitter_buffer_minimum_delay(event.receiver, std::nullopt);
  pc::close(offerer.pc);
  pc::close(answerer.pc);
}

}  // namespace
