// RTP senders and receivers.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rtc_binding/native/core.h"
#include "rtc_binding/native/media_stream_track.h"
#include "rtc_binding/native/rtp_parameters.h"
#include "rtc_binding/records/video_encoder.h"

namespace quorin::rtc_binding::native {

// Value records for the two ends of an RTP stream, each just a shared handle to a glue object,
// with free functions that act through it. Copying a record shares the object, so parameters set
// through one copy apply to the object the other copies use.
struct RtpSender {
  std::shared_ptr<rtc_glue::RtpSender> handle;
};

struct RtpReceiver {
  std::shared_ptr<rtc_glue::RtpReceiver> handle;
};

namespace rtp_sender {
std::optional<RtcMediaTrack> track(const RtpSender& sender);
RtpParameters get_parameters(const RtpSender& sender);
// Failure is returned, not fatal, unlike a broken priority met in get_parameters.
std::expected<void, RtcError> set_parameters(const RtpSender& sender, RtpParameters parameters);
void set_video_encoder_backend(const RtpSender& sender, VideoEncoderBackend backend);
}  // namespace rtp_sender

namespace rtp_receiver {
std::optional<RtcMediaTrack> track(const RtpReceiver& receiver);
std::vector<MediaStream> streams(const RtpReceiver& receiver);
RtpParameters get_parameters(const RtpReceiver& receiver);
// A delay of 0.0 is a set value; nullopt is passed on as "no value".
void set_jitter_buffer_minimum_delay(const RtpReceiver& receiver, std::optional<double> delay);
}  // namespace rtp_receiver

std::string debug(const RtpSender& sender);
std::string debug(const RtpReceiver& receiver);

}  // namespace quorin::rtc_binding::native
