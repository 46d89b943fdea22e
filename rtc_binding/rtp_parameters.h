// RTP parameter and capability records.
#pragma once

#include "rtc_binding/core.h"
#include "rtc_binding/native/rtp_parameters.h"

namespace rtc_binding {

using native::debug;
using native::display;
using native::Priority;
using native::RtcpFeedback;
using native::RtcpParameters;
using native::RtpCapabilities;
using native::RtpCodecCapability;
using native::RtpCodecParameters;
using native::RtpEncodingParameters;
using native::RtpHeaderExtensionCapability;
using native::RtpHeaderExtensionParameters;
using native::RtpParameters;
using native::RtpTransceiverDirection;
using native::RtpTransceiverInit;

namespace rtp_parameters = native::rtp_parameters;
namespace rtp_encoding_parameters = native::rtp_encoding_parameters;
namespace rtp_codec_capability = native::rtp_codec_capability;
namespace rtp_capabilities = native::rtp_capabilities;
namespace rtp_transceiver_init = native::rtp_transceiver_init;
namespace rtp_transceiver_direction = native::rtp_transceiver_direction;
namespace priority = native::priority;

}  // namespace rtc_binding
