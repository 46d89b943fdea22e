#include "rtc_binding/native/video_source.h"

namespace quorin::rtc_binding::native {

std::expected<VideoSource, RtcError> video_source::new_video_track_source(VideoResolution) {
  return std::unexpected(RtcError{RtcErrorType::Internal,
                                  "pre-encoded video source unsupported: this build has no "
                                  "pass-through video encoder"});
}

}  // namespace quorin::rtc_binding::native
