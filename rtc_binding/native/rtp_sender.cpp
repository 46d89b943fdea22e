/*
 * Forwards sender and receiver calls to the objects behind the glue and converts what comes back:
 * a null track handle becomes nullopt, failure text becomes an RtcError, and parameters are
 * checked before the caller sees them. The local glue() overloads turn a record's handle into the
 * object the bridge functions take. Nothing is cached here, so each getter asks the glue again.
 */
#include "rtc_binding/native/rtp_sender.h"

#include "rtc_glue/src/ffi.h"

namespace quorin::rtc_binding::native {

namespace {
rtc_glue::RtpSender& glue(const RtpSender& sender) { return get<rtc_glue::RtpSender>(sender.handle, "RtpSender"); }
rtc_glue::RtpReceiver& glue(const RtpReceiver& receiver) {
  return get<rtc_glue::RtpReceiver>(receiver.handle, "RtpReceiver");
}
}  // namespace

std::optional<RtcMediaTrack> rtp_sender::track(const RtpSender& sender) {
  auto handle = rtc_bridge::rtp_sender::ffi::track(glue(sender));
  if (!handle) return std::nullopt;
  return media_stream_track::wrap_native_track(std::move(handle));
}

RtpParameters rtp_sender::get_parameters(const RtpSender& sender) {
  auto parameters = rtc_bridge::rtp_sender::ffi::get_parameters(glue(sender));
  rtp_parameters::check_from_glue(parameters);
  return parameters;
}

// The parameters are taken by value and moved on into the bridge; a caller that still needs them
// passes a copy. Failure arrives as text, which becomes the RtcError.
std::expected<void, RtcError> rtp_sender::set_parameters(const RtpSender& sender, RtpParameters parameters) {
  auto& object = glue(sender);
  auto result = rtc_bridge::rtp_sender::ffi::set_parameters(object, std::move(parameters));
  if (!result) return std::unexpected(rtc_error::from_failure_text(result.error()));
  return {};
}

void rtp_sender::set_video_encoder_backend(const RtpSender& sender, VideoEncoderBackend backend) {
  rtc_bridge::rtp_sender::ffi::set_video_encoder_backend(glue(sender), static_cast<int32_t>(backend));
}

std::optional<RtcMediaTrack> rtp_receiver::track(const RtpReceiver& receiver) {
  auto handle = rtc_bridge::rtp_receiver::ffi::track(glue(receiver));
  if (!handle) return std::nullopt;
  return media_stream_track::wrap_native_track(std::move(handle));
}

std::vector<MediaStream> rtp_receiver::streams(const RtpReceiver& receiver) {
  std::vector<MediaStream> result;
  for (auto& handle : rtc_bridge::rtp_receiver::ffi::streams(glue(receiver))) {
    result.push_back(MediaStream{std::move(handle)});
  }
  return result;
}

RtpParameters rtp_receiver::get_parameters(const RtpReceiver& receiver) {
  auto parameters = rtc_bridge::rtp_receiver::ffi::get_parameters(glue(receiver));
  rtp_parameters::check_from_glue(parameters);
  return parameters;
}

// The bridge takes a flag and a number in place of an optional: nullopt crosses as (false, 0.0)
// and a delay of zero as (true, 0.0), so only the flag tells them apart.
void rtp_receiver::set_jitter_buffer_minimum_delay(const RtpReceiver& receiver, std::optional<double> delay) {
  rtc_bridge::rtp_receiver::ffi::set_jitter_buffer_minimum_delay(glue(receiver), delay.has_value(),
                                                                 delay.value_or(0.0));
}

std::string debug(const RtpSender& sender) {
  return "RtpSender { cname: \"" + rtp_sender::get_parameters(sender).rtcp.cname + "\" }";
}

// Reads the parameters as well as the track, so an unknown priority is fatal even while printing.
// A track that is not audio is shown as Video.
std::string debug(const RtpReceiver& receiver) {
  const auto track = rtp_receiver::track(receiver);
  std::string shown = "None";
  if (track) {
    shown = std::string("Some(") + (std::holds_alternative<RtcAudioTrack>(*track) ? "Audio(" : "Video(") +
            debug(*track) + "))";
  }
  return "RtpReceiver { track: " + shown + ", cname: \"" + rtp_receiver::get_parameters(receiver).rtcp.cname + "\" }";
}

}  // namespace quorin::rtc_binding::native
