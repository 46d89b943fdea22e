#include "rtc_binding/native/video_source.h"

#include <chrono>

#include "rtc_glue/src/ffi.h"

namespace quorin::rtc_binding::native {

namespace ffi = rtc_bridge::video_source::ffi;

namespace {
rtc_glue::VideoTrackSource& glue(const VideoSource& source) {
  return get<rtc_glue::VideoTrackSource>(source.handle, "VideoTrackSource");
}

int64_t now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}
}  // namespace

VideoSource video_source::new_video_track_source(VideoResolution resolution) {
  VideoSource source;
  source.handle = ffi::new_video_track_source({resolution.width, resolution.height}, false);
  return source;
}

VideoResolution video_source::video_resolution(const VideoSource& source) {
  const auto resolution = ffi::video_resolution(glue(source));
  return {resolution.width, resolution.height};
}

bool video_source::capture_frame(const VideoSource& source, const EncodedVideoFrame& frame) {
  rtc_glue::TrailerMetadata metadata;
  if (frame.metadata) {
    metadata.user_timestamp = frame.metadata->user_timestamp.value_or(0);
    metadata.frame_id = frame.metadata->frame_id.value_or(0);
    if (frame.metadata->user_data) metadata.user_data = *frame.metadata->user_data;
  }
  const int64_t timestamp_us = frame.timestamp_us == 0 ? now_us() : frame.timestamp_us;
  if (source.frames_captured) source.frames_captured->fetch_add(1);
  const rtc_glue::EncodedUnitInfo info{
      static_cast<rtc_glue::EncodedCodec>(frame.codec),
      frame.delta ? rtc_glue::EncodedFrameKind::Delta : rtc_glue::EncodedFrameKind::Key, timestamp_us};
  return ffi::capture_frame(glue(source), static_cast<int32_t>(frame.width), static_cast<int32_t>(frame.height), info,
                            frame.payload.data(), frame.payload.size(), frame.metadata.has_value(),
                            std::move(metadata));
}

bool video_source::take_keyframe_request(const VideoSource& source) { return ffi::take_keyframe_request(glue(source)); }

void video_source::set_rate_controller_trusted(const VideoSource& source, uint64_t generation, bool trusted) {
  ffi::set_keyframe_flag(glue(source), generation, trusted);
}

std::optional<RateUpdate> video_source::take_rate_update(const VideoSource& source) {
  const auto update = ffi::take_rate_update(glue(source));
  if (!update.present) return std::nullopt;
  return RateUpdate{update.bitrate_bps, update.framerate_fps, update.generation};
}

void video_source::set_packet_trailer_handler(const VideoSource& source, PacketTrailerHandler handler) {
  auto& object = glue(source);
  get<rtc_glue::PacketTrailerHandler>(handler.handle, "PacketTrailerHandler");
  ffi::set_packet_trailer_handler(object, std::move(handler.handle));
}

void video_source::clear_packet_trailer_handler(const VideoSource& source) {
  ffi::set_packet_trailer_handler(glue(source), nullptr);
}

}  // namespace quorin::rtc_binding::native
