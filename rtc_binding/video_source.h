// The pre-encoded video source.
#pragma once

#include "rtc_binding/core.h"
#include "rtc_binding/native/video_source.h"

namespace quorin::rtc_binding {

using native::EncodedVideoCodec;
using native::EncodedVideoFrame;
using native::FrameMetadata;
using native::RateUpdate;
using native::VideoResolution;
using native::VideoSource;

namespace video_source = native::video_source;

}  // namespace quorin::rtc_binding
