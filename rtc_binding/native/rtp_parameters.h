// RTP parameter and capability records: their two enumerations, and what the layer checks of the
// records that cross to the glue and back (the glue alone converts them, to and from libwebrtc).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "rtc_binding/native/core.h"
#include "rtc_binding/records/rtp_parameters.h"

namespace quorin::rtc_binding::native {

std::string_view debug_text(RtpTransceiverDirection direction);
namespace rtp_transceiver_direction {
RtpTransceiverDirection from_glue(int32_t value);
}

namespace priority {
Priority from_glue(int32_t value);
}

// Each check is fatal on a broken invariant and otherwise leaves the record alone.
namespace rtp_parameters {
// Every encoding's priority is one of the table's: else "unknown Priority".
void check_from_glue(const RtpParameters& parameters);
}  // namespace rtp_parameters
namespace rtp_capabilities {
// Every header extension's direction is one of the table's: else "unknown RtpTransceiverDirection".
void check_from_glue(const RtpCapabilities& capabilities);
}  // namespace rtp_capabilities
namespace rtp_codec_capability {
// Every mime type starts with "audio/" or "video/": else "invalid media type".
void check_to_glue(const std::vector<RtpCodecCapability>& codecs);
}  // namespace rtp_codec_capability

}  // namespace quorin::rtc_binding::native
