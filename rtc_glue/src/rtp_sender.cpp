/*
 * Bridge functions over an `RtpSender` handle, together with the selector that steers its video
 * encoder. `set_video_encoder_backend` installs the selector; libwebrtc then reports the current
 * encoder to it and asks on later events whether to switch, and the answer is the current format
 * with the backend parameter rewritten.
 */
#include "rtc_glue/src/ffi.h"
#include "rtc_glue/src/media_stream_track.h"
#include "rtc_glue/src/rtp.h"
#include "rtc_glue/src/rtp_parameters.h"
#include "rtc_glue/src/video_encoder_factory.h"
#include "rtc_glue/src/jsep.h"
#include "rtc_glue/src/webrtc.h"

namespace quorin::rtc_glue {

void FixedVideoEncoderSelector::OnCurrentEncoder(const ::webrtc::SdpVideoFormat& format) {
  current_format_ = format;
  current_matches_ = parse_encoder_backend(format) == backend_;
}

// Needs `current_format_` to be set, which both callers check first. Only the backend parameter is
// replaced, so codec name and other parameters stay as negotiated.
absl::optional<::webrtc::SdpVideoFormat> FixedVideoEncoderSelector::preferred_format() const {
  ::webrtc::SdpVideoFormat format = *current_format_;
  format.parameters[kEncoderBackendParameter] = encoder_backend_text(backend_);
  return format;
}

absl::optional<::webrtc::SdpVideoFormat> FixedVideoEncoderSelector::switch_if_mismatched() {
  if (current_matches_ || !current_format_) return absl::nullopt;
  // Set before the switch has happened, so that the request is made once and not on every bitrate
  // or resolution change. The next `OnCurrentEncoder` replaces it with the real state.
  current_matches_ = true;
  return preferred_format();
}

absl::optional<::webrtc::SdpVideoFormat> FixedVideoEncoderSelector::OnAvailableBitrate(const ::webrtc::DataRate&) {
  return switch_if_mismatched();
}

absl::optional<::webrtc::SdpVideoFormat> FixedVideoEncoderSelector::OnResolutionChange(
    const ::webrtc::RenderResolution&) {
  return switch_if_mismatched();
}

// Answers even when the backend already matches: a broken encoder is requested again on the pinned
// backend, not on another one.
absl::optional<::webrtc::SdpVideoFormat> FixedVideoEncoderSelector::OnEncoderBroken() {
  if (!current_format_) return absl::nullopt;
  current_matches_ = true;
  return preferred_format();
}

}  // namespace quorin::rtc_glue

namespace quorin::rtc_bridge::rtp_sender::ffi {

rtc_glue::RtpParameters get_parameters(const rtc_glue::RtpSender& sender) {
  return rtc_glue::from_webrtc(sender.object->GetParameters());
}

// The exception carries libwebrtc's error as text out of the lambda, for `guarded` to turn into
// the failing result.
Fallible<void> set_parameters(rtc_glue::RtpSender& sender, rtc_glue::RtpParameters parameters) {
  return rtc_glue::guarded([&] {
    const ::webrtc::RTCError error = sender.object->SetParameters(rtc_glue::to_webrtc(std::move(parameters)));
    if (!error.ok()) {
      throw std::runtime_error(rtc_glue::rtc_error_text(rtc_glue::to_glue_error(error)));
    }
  });
}

void set_video_encoder_backend(rtc_glue::RtpSender& sender, int32_t backend) {
  if (sender.object->media_type() != cricket::MEDIA_TYPE_VIDEO) {
    RTC_LOG(LS_WARNING) << "Ignoring video encoder backend preference on non-video sender.";
    return;
  }
  // An unknown number is no preference, like Auto: it must not pin a camera to the pass-through.
  const auto preferred = rtc_glue::encoder_backend_from_number(backend);
  if (!preferred || *preferred == rtc_glue::EncoderBackend::Auto) {
    // A null selector removes one set earlier, so the choice is libwebrtc's again.
    sender.object->SetEncoderSelector(nullptr);
  } else {
    sender.object->SetEncoderSelector(std::make_unique<rtc_glue::FixedVideoEncoderSelector>(*preferred));
  }
}

std::shared_ptr<rtc_glue::MediaStreamTrack> track(const rtc_glue::RtpSender& sender) {
  auto track = sender.object->track();
  if (!track) return nullptr;
  return sender.runtime->get_or_create_media_stream_track(track);
}

// The collector is reference-counted and owns `context` until the report arrives, which may be
// after this function has returned. The request goes through the peer connection, with the sender
// as the filter.
void get_stats(rtc_glue::RtpSender& sender, rtc_glue::SenderContext context, rtc_glue::SenderStatsCompletion on_stats) {
  auto collector = rtc::make_ref_counted<
      rtc_glue::NativeRtcStatsCollector<rtc_glue::SenderContext, rtc_glue::SenderStatsCompletion>>(std::move(context),
                                                                                                   on_stats);
  sender.peer_connection->GetStats(sender.object, collector);
}

}  // namespace quorin::rtc_bridge::rtp_sender::ffi
