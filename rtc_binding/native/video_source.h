// The pre-encoded video source: access units of the caller's own encoder pass through libwebrtc
// untouched, with key-frame requests and allotted rates polled back and per-frame metadata handed
// to the sender's packet-trailer handler.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "rtc_binding/native/core.h"
#include "rtc_binding/native/packet_trailer.h"
#include "rtc_glue/src/video_records.h"

namespace quorin::rtc_binding::native {

struct VideoResolution {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const VideoResolution&) const = default;
};

struct VideoSource {
  // Counts every capture_frame call; copies share it.
  std::shared_ptr<std::atomic<uint64_t>> frames_captured = std::make_shared<std::atomic<uint64_t>>(0);
  std::shared_ptr<rtc_glue::VideoTrackSource> handle;
};

enum class EncodedVideoCodec : uint8_t { H264 = 0, H265 = 1, VP8 = 2, VP9 = 3, AV1 = 4 };

struct FrameMetadata {
  std::optional<uint64_t> user_timestamp;
  std::optional<uint32_t> frame_id;
  std::optional<std::vector<uint8_t>> user_data;
};

struct EncodedVideoFrame {
  std::optional<FrameMetadata> metadata;
  std::span<const uint8_t> payload;  // borrowed for the call
  int64_t timestamp_us = 0;          // since the Unix epoch; 0 is now
  uint32_t width = 0;
  uint32_t height = 0;
  bool delta = false;
  EncodedVideoCodec codec = EncodedVideoCodec::H264;
};

struct RateUpdate {
  uint64_t bitrate_bps = 0;
  double framerate = 0;
  uint64_t generation = 0;
  bool operator==(const RateUpdate&) const = default;
};

namespace video_source {
VideoSource new_video_track_source(VideoResolution resolution);
VideoResolution video_resolution(const VideoSource& source);
// True when libwebrtc took the unit.
bool capture_frame(const VideoSource& source, const EncodedVideoFrame& frame);
bool take_keyframe_request(const VideoSource& source);
// Counts only for a non-zero generation that is the source's current one.
void set_rate_controller_trusted(const VideoSource& source, uint64_t generation, bool trusted);
std::optional<RateUpdate> take_rate_update(const VideoSource& source);
void set_packet_trailer_handler(const VideoSource& source, PacketTrailerHandler handler);
// The source holds its sender's handler, which holds the sender and through it the source's own
// track: unpublishing lets go of it so that the three can die.
void clear_packet_trailer_handler(const VideoSource& source);
}  // namespace video_source

}  // namespace quorin::rtc_binding::native
