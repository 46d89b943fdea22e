/*
 * Bridge functions over an `RtpReceiver` handle: they forward to the libwebrtc receiver and wrap
 * what it returns, passing the handle's runtime on to the wrappers.
 */
#include "rtc_glue/src/ffi.h"
#include "rtc_glue/src/media_stream.h"
#include "rtc_glue/src/media_stream_track.h"
#include "rtc_glue/src/rtp.h"
#include "rtc_glue/src/rtp_parameters.h"
#include "rtc_glue/src/webrtc.h"

namespace quorin::rtc_bridge::rtp_receiver::ffi {

rtc_glue::RtpParameters get_parameters(const rtc_glue::RtpReceiver& receiver) {
  return rtc_glue::from_webrtc(receiver.object->GetParameters());
}

void set_jitter_buffer_minimum_delay(rtc_glue::RtpReceiver& receiver, bool has_delay, double delay_seconds) {
  // Without `has_delay` the number is ignored and nullopt is passed, which leaves the minimum
  // delay to libwebrtc.
  receiver.object->SetJitterBufferMinimumDelay(has_delay ? absl::optional<double>(delay_seconds) : absl::nullopt);
}

std::vector<std::shared_ptr<rtc_glue::MediaStream>> streams(const rtc_glue::RtpReceiver& receiver) {
  std::vector<std::shared_ptr<rtc_glue::MediaStream>> result;
  for (auto& stream : receiver.object->streams()) {
    // Makes a new wrapper on every call, so two calls give different pointers for the same stream;
    // compare streams by other means.
    result.push_back(std::make_shared<rtc_glue::MediaStream>(receiver.runtime, stream));
  }
  return result;
}

std::shared_ptr<rtc_glue::MediaStreamTrack> track(const rtc_glue::RtpReceiver& receiver) {
  auto track = receiver.object->track();
  if (!track) return nullptr;
  return receiver.runtime->get_or_create_media_stream_track(track);
}

}  // namespace quorin::rtc_bridge::rtp_receiver::ffi
