// RTP transceivers.
#pragma once

#include "rtc_binding/core.h"
#include "rtc_binding/rtp_parameters.h"
#include "rtc_binding/rtp_sender.h"
#include "rtc_binding/native/rtp_transceiver.h"

namespace quorin::rtc_binding {

using native::debug;
using native::display;
using native::RtpTransceiver;

namespace rtp_transceiver = native::rtp_transceiver;

}  // namespace quorin::rtc_binding
