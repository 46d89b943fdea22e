// The encoder a video sender prefers, one enumeration for the interface and the glue under it:
// the glue's encoder factory reads the number the interface sets.
#pragma once

#include <cstdint>

namespace quorin::rtc_binding {

enum class VideoEncoderBackend : int32_t {
  Auto = 0,
  Software = 1,
  Hardware = 2,
  Nvenc = 3,
  Vaapi = 4,
  VideoToolbox = 5,
  Preencoded = 6,
};

}  // namespace quorin::rtc_binding
