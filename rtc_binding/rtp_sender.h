// RTP senders and receivers.
#pragma once

#include "rtc_binding/core.h"
#include "rtc_binding/media_stream_track.h"
#include "rtc_binding/rtp_parameters.h"
#include "rtc_binding/native/rtp_sender.h"
#include "rtc_binding/records/video_encoder.h"

namespace quorin::rtc_binding {

using native::debug;
using native::display;
using native::RtpReceiver;
using native::RtpSender;

namespace rtp_sender = native::rtp_sender;
namespace rtp_receiver = native::rtp_receiver;

}  // namespace quorin::rtc_binding
