// The peer connection factory and libwebrtc's log forwarding.
#pragma once

#include "rtc_binding/core.h"
#include "rtc_binding/audio_source.h"
#include "rtc_binding/media_stream_track.h"
#include "rtc_binding/peer_connection.h"
#include "rtc_binding/rtp_parameters.h"
#include "rtc_binding/video_source.h"
#include "rtc_binding/native/audio_device_control.h"
#include "rtc_binding/native/audio_path.h"
#include "rtc_binding/native/peer_connection_factory.h"

namespace quorin::rtc_binding {

using native::debug;
using native::display;
using native::PeerConnectionFactory;

namespace peer_connection_factory = native::peer_connection_factory;
namespace audio_track = native::audio_track;
namespace runtime = native::runtime;
using native::CapturePostProcessor;

}  // namespace quorin::rtc_binding
