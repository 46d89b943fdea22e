#include "rtc_glue/src/video_source.h"

#include "api/video/video_frame.h"
#include "rtc_base/time_utils.h"
#include "rtc_glue/src/ffi.h"
#include "rtc_glue/src/packet_trailer.h"

namespace quorin::rtc_glue {

VideoTrackSource::InternalSource::InternalSource(SourceResolution resolution, bool is_screencast, SteadyClock clock)
    : rtc::AdaptedVideoTrackSource(4),
      resolution_(resolution),
      keyframe_request_(std::make_shared<std::atomic<bool>>(false)),
      rate_state_(std::make_shared<EncodedRateControlState>(std::move(clock))),
      is_screencast_(is_screencast) {}

void VideoTrackSource::InternalSource::RequestRefreshFrame() {
  rate_state_->request_idr(keyframe_request_, "external-pli-fir");
}

bool VideoTrackSource::InternalSource::capture_frame(int32_t width, int32_t height, const EncodedUnitInfo& info,
                                                     ByteView payload, const std::optional<TrailerMetadata>& metadata) {
  auto bytes = webrtc::EncodedImageBuffer::Create(payload.data(), payload.size());
  auto unit = rtc::make_ref_counted<EncodedVideoFrameBuffer>(width, height, info.codec, info.kind, std::move(bytes),
                                                             keyframe_request_, rate_state_);
  const webrtc::VideoFrame frame = webrtc::VideoFrame::Builder()
                                       .set_video_frame_buffer(unit)
                                       .set_rotation(webrtc::kVideoRotation_0)
                                       .set_timestamp_us(info.capture_time_us)
                                       .build();
  return on_captured_frame(frame, metadata);
}

bool VideoTrackSource::InternalSource::on_captured_frame(const webrtc::VideoFrame& frame,
                                                         const std::optional<TrailerMetadata>& metadata) {
  std::lock_guard guard(lock_);
  const int64_t aligned_us = timestamp_aligner_.TranslateTimestamp(frame.timestamp_us(), rtc::TimeMicros());
  auto* unit = EncodedVideoFrameBuffer::from_frame_buffer(frame.video_frame_buffer().get());
  // The pass-through encoder stores the metadata under the RTP timestamp the unit goes out with.
  if (metadata && trailer_handler_ && unit) unit->set_trailer({trailer_handler_, *metadata});
  if (resolution_.width == 0 || resolution_.height == 0) {
    resolution_ = {static_cast<uint32_t>(frame.width()), static_cast<uint32_t>(frame.height())};
  }
  if (trailer_handler_) {
    trailer_handler_->report_publish_timing(0, metadata ? metadata->user_timestamp : 0,
                                            metadata ? metadata->frame_id : 0);
  }
  OnFrame(webrtc::VideoFrame::Builder()
              .set_video_frame_buffer(frame.video_frame_buffer())
              .set_rotation(frame.rotation())
              .set_timestamp_us(aligned_us)
              .build());
  return true;
}

bool VideoTrackSource::InternalSource::take_keyframe_request() {
  return rate_state_->take_keyframe_request(keyframe_request_, rate_state_->now());
}

SourceResolution VideoTrackSource::InternalSource::video_resolution() {
  std::lock_guard guard(lock_);
  return resolution_;
}

void VideoTrackSource::InternalSource::set_packet_trailer_handler(std::shared_ptr<PacketTrailerHandler> handler) {
  std::lock_guard guard(lock_);
  trailer_handler_ = std::move(handler);
}

std::shared_ptr<VideoTrackSource> new_video_track_source(SourceResolution resolution, bool is_screencast,
                                                         SteadyClock clock) {
  return std::make_shared<VideoTrackSource>(
      rtc::make_ref_counted<VideoTrackSource::InternalSource>(resolution, is_screencast, std::move(clock)));
}

}  // namespace quorin::rtc_glue

namespace quorin::rtc_bridge::video_source::ffi {

std::shared_ptr<rtc_glue::VideoTrackSource> new_video_track_source(rtc_glue::SourceResolution resolution,
                                                                   bool is_screencast) {
  return rtc_glue::new_video_track_source(resolution, is_screencast);
}

bool capture_frame(rtc_glue::VideoTrackSource& source, int32_t width, int32_t height, rtc_glue::EncodedUnitInfo info,
                   const uint8_t* data, size_t size, bool has_metadata, rtc_glue::TrailerMetadata metadata) {
  std::optional<rtc_glue::TrailerMetadata> present;
  if (has_metadata) present = std::move(metadata);
  return source.source()->capture_frame(width, height, info, rtc_glue::ByteView(data, size), present);
}

bool take_keyframe_request(rtc_glue::VideoTrackSource& source) { return source.source()->take_keyframe_request(); }

void set_keyframe_flag(rtc_glue::VideoTrackSource& source, uint64_t generation, bool flag) {
  source.source()->set_keyframe_flag(generation, flag);
}

rtc_glue::RateUpdate take_rate_update(rtc_glue::VideoTrackSource& source) {
  return source.source()->take_rate_update();
}

rtc_glue::SourceResolution video_resolution(rtc_glue::VideoTrackSource& source) {
  return source.source()->video_resolution();
}

void set_packet_trailer_handler(rtc_glue::VideoTrackSource& source,
                                std::shared_ptr<rtc_glue::PacketTrailerHandler> handler) {
  source.source()->set_packet_trailer_handler(std::move(handler));
}

}  // namespace quorin::rtc_bridge::video_source::ffi
