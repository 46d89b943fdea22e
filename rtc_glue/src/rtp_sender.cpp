#include "rtc_glue/src/ffi.h"
#include "rtc_glue/src/media_stream_track.h"
#include "rtc_glue/src/rtp.h"
#include "rtc_glue/src/rtp_parameters.h"
#include "rtc_glue/src/jsep.h"
#include "rtc_glue/src/webrtc.h"

namespace quorin::rtc_glue {
namespace {

int32_t backend_from_text(const std::string& text) {
  static constexpr const char* names[] = {"software", "hardware", "nvenc", "vaapi", "videotoolbox", "preencoded"};
  for (int32_t i = 0; i < 6; ++i) {
    if (text == names[i]) return i + 1;
  }
  return 0;
}

}  // namespace

const char* encoder_backend_text(int32_t backend) {
  static constexpr const char* names[] = {"auto",  "software",     "hardware",  "nvenc",
                                          "vaapi", "videotoolbox", "preencoded"};
  return backend >= 0 && backend <= 6 ? names[backend] : "preencoded";
}

void FixedVideoEncoderSelector::OnCurrentEncoder(const ::webrtc::SdpVideoFormat& format) {
  current_format_ = format;
  const auto found = format.parameters.find(kEncoderBackendParameter);
  const int32_t current = found == format.parameters.end() ? 0 : backend_from_text(found->second);
  current_matches_ = current != 0 && current == backend_;
}

absl::optional<::webrtc::SdpVideoFormat> FixedVideoEncoderSelector::preferred_format() const {
  ::webrtc::SdpVideoFormat format = *current_format_;
  format.parameters[kEncoderBackendParameter] = encoder_backend_text(backend_);
  return format;
}

absl::optional<::webrtc::SdpVideoFormat> FixedVideoEncoderSelector::switch_if_mismatched() {
  if (current_matches_ || !current_format_) return absl::nullopt;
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
  if (backend == 0) {
    sender.object->SetEncoderSelector(nullptr);
  } else {
    sender.object->SetEncoderSelector(std::make_unique<rtc_glue::FixedVideoEncoderSelector>(backend));
  }
}

std::shared_ptr<rtc_glue::MediaStreamTrack> track(const rtc_glue::RtpSender& sender) {
  auto track = sender.object->track();
  if (!track) return nullptr;
  return sender.runtime->get_or_create_media_stream_track(track);
}

void get_stats(rtc_glue::RtpSender& sender, rtc_glue::SenderContext context, rtc_glue::SenderStatsCompletion on_stats) {
  auto collector = rtc::make_ref_counted<
      rtc_glue::NativeRtcStatsCollector<rtc_glue::SenderContext, rtc_glue::SenderStatsCompletion>>(std::move(context),
                                                                                                   on_stats);
  sender.peer_connection->GetStats(sender.object, collector);
}

}  // namespace quorin::rtc_bridge::rtp_sender::ffi
