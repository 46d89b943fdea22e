// The plain records of pre-encoded video that cross the bridge; nothing here includes libwebrtc.
#pragma once

#include <cstdint>

#include "rtc_binding/records/video_encoder.h"

namespace quorin::rtc_glue {

enum class EncodedCodec : int32_t { H264 = 0, H265 = 1, VP8 = 2, VP9 = 3, AV1 = 4 };
enum class EncodedFrameKind : int32_t { Key = 0, Delta = 1 };

using EncoderBackend = rtc_binding::VideoEncoderBackend;

struct SourceResolution {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const SourceResolution&) const = default;
};

struct EncodedUnitInfo {
  EncodedCodec codec = EncodedCodec::H264;
  EncodedFrameKind kind = EncodedFrameKind::Key;
  int64_t capture_time_us = 0;
};

struct RateUpdate {
  bool present = false;
  uint64_t bitrate_bps = 0;
  double framerate_fps = 0;
  uint64_t generation = 0;
  bool operator==(const RateUpdate&) const = default;
};

}  // namespace quorin::rtc_glue
