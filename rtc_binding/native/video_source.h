// The pre-encoded video source. This build has no pass-through encoder path yet, so a source
// cannot be made; the refusal says so plainly.
#pragma once

#include <cstdint>
#include <expected>

#include "rtc_binding/native/core.h"

namespace quorin::rtc_binding::native {

struct VideoResolution {
  uint32_t width = 0;
  uint32_t height = 0;
};

struct VideoSource {};

namespace video_source {
std::expected<VideoSource, RtcError> new_video_track_source(VideoResolution resolution);
}

}  // namespace quorin::rtc_binding::native
