#include "rtc_binding/native/rtp_parameters.h"

namespace quorin::rtc_binding::native {

std::string_view debug_text(RtpTransceiverDirection direction) {
  static constexpr std::string_view names[] = {"SendRecv", "SendOnly", "RecvOnly", "Inactive", "Stopped"};
  return names[static_cast<size_t>(direction)];
}

RtpTransceiverDirection rtp_transceiver_direction::from_glue(int32_t value) {
  return enum_from_glue<RtpTransceiverDirection>(value, 5, "RtpTransceiverDirection");
}

Priority priority::from_glue(int32_t value) { return enum_from_glue<Priority>(value, 4, "Priority"); }

void rtp_parameters::check_from_glue(const RtpParameters& parameters) {
  for (const auto& encoding : parameters.encodings) priority::from_glue(static_cast<int32_t>(encoding.priority));
}

void rtp_capabilities::check_from_glue(const RtpCapabilities& capabilities) {
  for (const auto& extension : capabilities.header_extensions) {
    rtp_transceiver_direction::from_glue(static_cast<int32_t>(extension.direction));
  }
}

void rtp_codec_capability::check_to_glue(const std::vector<RtpCodecCapability>& codecs) {
  for (const auto& codec : codecs) {
    // Byte for byte: "Audio/opus" is not an audio codec.
    if (!codec.mime_type.starts_with("audio/") && !codec.mime_type.starts_with("video/")) {
      fatal("invalid media type");
    }
  }
}

}  // namespace quorin::rtc_binding::native
