// Conversions between the bridge's RTP records and libwebrtc's structures.
#pragma once

#include "api/rtp_parameters.h"
#include "api/rtp_transceiver_interface.h"
#include "rtc_glue/src/records.h"

namespace rtc_glue {

webrtc::RtpParameters to_webrtc(RtpParameters parameters);
RtpParameters from_webrtc(const webrtc::RtpParameters& parameters);
webrtc::RtpCodecCapability to_webrtc(RtpCodecCapability capability);
RtpCodecCapability from_webrtc(const webrtc::RtpCodecCapability& capability);
RtpCapabilities from_webrtc(const webrtc::RtpCapabilities& capabilities);
webrtc::RtpTransceiverInit to_webrtc(RtpTransceiverInit init);

}  // namespace rtc_glue
