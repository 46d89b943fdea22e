// The one conversion of the RTP records: libwebrtc's structures to the interface's records and
// back.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/rtp_parameters.h"
#include "api/rtp_transceiver_interface.h"
#include "rtc_glue/src/records.h"

namespace quorin::rtc_glue {

webrtc::RtpParameters to_webrtc(RtpParameters parameters);
RtpParameters from_webrtc(const webrtc::RtpParameters& parameters);
webrtc::RtpCodecCapability to_webrtc(RtpCodecCapability capability);
RtpCodecCapability from_webrtc(const webrtc::RtpCodecCapability& capability);
RtpCapabilities from_webrtc(const webrtc::RtpCapabilities& capabilities);
webrtc::RtpTransceiverInit to_webrtc(RtpTransceiverInit init);

// The fmtp line as key/value pairs: items split at ";", each at its first "=".
std::vector<std::pair<std::string, std::string>> fmtp_to_pairs(std::string_view line);

}  // namespace quorin::rtc_glue
