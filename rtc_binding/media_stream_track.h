// Media tracks and streams.
#pragma once

#include "rtc_binding/core.h"
#include "rtc_binding/native/media_stream_track.h"

namespace quorin::rtc_binding {

using native::debug;
using native::display;
using native::MediaStream;
using native::RtcAudioTrack;
using native::RtcMediaTrack;
using native::RtcVideoTrack;
using native::TrackState;

namespace media_stream_track = native::media_stream_track;
namespace audio_track = native::audio_track;
namespace media_stream = native::media_stream;
namespace video_track = native::video_track;

}  // namespace quorin::rtc_binding
