// Our video tracks into the room: one H.264 layer over a native source, with the sender's encoder
// backend and ceiling set before the publisher connection is offered, and the sender's packet
// trailer handler attached to the source.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "room/room.h"
#include "rtc_binding/packet_trailer.h"
#include "rtc_binding/rtp_transceiver.h"

namespace quorin::room {
namespace asio = boost::asio;

namespace {

// The H.264 the pass-through encoder can carry: packetization mode 1 only.
std::vector<rtc_binding::RtpCodecCapability> h264_codecs(const rtc_binding::PeerConnectionFactory& factory) {
  std::vector<rtc_binding::RtpCodecCapability> chosen;
  for (auto& codec :
       rtc_binding::peer_connection_factory::rtp_capabilities(factory, rtc_binding::MediaType::Video).codecs) {
    if (codec.mime_type == "video/H264" && codec.sdp_fmtp_line &&
        codec.sdp_fmtp_line->find("packetization-mode=1") != std::string::npos) {
      chosen.push_back(std::move(codec));
    }
  }
  return chosen;
}

}  // namespace

asio::awaitable<std::expected<Publication, std::string>> Room::publish_video_track(
    std::shared_ptr<LocalVideoTrack> track, VideoPublishOptions options) {
  co_return co_await asio::co_spawn(strand_, publish_video_on_strand(std::move(track), std::move(options)),
                                    asio::use_awaitable);
}

asio::awaitable<std::expected<Publication, std::string>> Room::publish_video_on_strand(
    std::shared_ptr<LocalVideoTrack> track, VideoPublishOptions options) {
  if (finished_) co_return std::unexpected("the room is closed");
  if (!linked_) co_return std::unexpected("the room is reconnecting");
  co_return co_await publish_video_now(std::move(track), std::move(options), std::nullopt);
}

asio::awaitable<std::expected<Publication, std::string>> Room::publish_video_now(std::shared_ptr<LocalVideoTrack> track,
                                                                                 VideoPublishOptions options,
                                                                                 std::optional<std::string> replacing) {
  if (finished_) co_return std::unexpected("the room is closed");
  const std::string cid = track->id();
  for (const auto& [sid, sent] : sent_) {
    if (sent.video == track && sid != replacing) co_return std::unexpected("the track is already published");
  }
  auto codecs = h264_codecs(factory_);
  if (codecs.empty()) co_return std::unexpected("H.264 cannot be sent here");
  const auto size = rtc_binding::video_source::video_resolution(track->source());

  livekit::SignalRequest request;
  auto* add = request.mutable_add_track();
  add->set_cid(cid);
  add->set_name(options.name);
  add->set_type(livekit::VIDEO);
  add->set_source(static_cast<livekit::TrackSource>(options.source));
  add->set_width(size.width);
  add->set_height(size.height);
  auto* layer = add->add_layers();
  layer->set_quality(livekit::HIGH);
  layer->set_width(size.width);
  layer->set_height(size.height);
  if (options.max_bitrate)
    layer->set_bitrate(static_cast<std::uint32_t>(std::min<std::uint64_t>(*options.max_bitrate, UINT32_MAX)));
  auto confirmed = co_await announce(request, cid);
  if (!confirmed) co_return std::unexpected(confirmed.error());
  const auto& info = *confirmed;

  rtc_binding::RtpEncodingParameters encoding;
  encoding.max_bitrate = options.max_bitrate;
  encoding.max_framerate = options.max_framerate;
  rtc_binding::RtpTransceiverInit init{rtc_binding::RtpTransceiverDirection::SendOnly, {cid}, {encoding}};
  auto transceiver = rtc_binding::peer_connection::add_transceiver(publisher_->connection(),
                                                                   rtc_binding::RtcMediaTrack{track->rtc()}, init);
  if (!transceiver) co_return std::unexpected("the track cannot be sent: " + rtc_binding::display(transceiver.error()));
  if (auto set = rtc_binding::rtp_transceiver::set_codec_preferences(*transceiver, std::move(codecs)); !set) {
    co_return std::unexpected("H.264 was refused: " + rtc_binding::display(set.error()));
  }
  auto sender = rtc_binding::rtp_transceiver::sender(*transceiver);
  rtc_binding::rtp_sender::set_video_encoder_backend(sender, options.encoder_backend);
  rtc_binding::video_source::set_packet_trailer_handler(
      track->source(), rtc_binding::packet_trailer::new_packet_trailer_handler_for_sender(factory_, sender));
  negotiate_publisher();

  Publication publication{.sid = info.sid(),
                          .name = info.name(),
                          .source = options.source,
                          .muted = info.muted(),
                          .dtx = false,
                          .video_track = track};
  if (replacing) sent_.erase(*replacing);
  // Built in place: GCC 12 at -O3 misjudges a braced temporary inside a coroutine as uninitialised.
  Sent sent;
  sent.transceiver = *transceiver;
  sent.video = track;
  sent.video_options = options;
  sent_.insert_or_assign(info.sid(), std::move(sent));
  {
    std::lock_guard lock(lock_);
    state_.add_local(publication);
  }
  co_return publication;
}

}  // namespace quorin::room
