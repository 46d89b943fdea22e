// The RTP parameter and capability records, one set for the interface and the glue under it: the
// glue fills them from libwebrtc's structures and reads them back, and nothing converts between.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorin::rtc_binding {

enum class RtpTransceiverDirection : uint8_t {
  SendRecv = 0,
  SendOnly = 1,
  RecvOnly = 2,
  Inactive = 3,
  Stopped = 4,
};

enum class Priority : uint8_t { VeryLow = 0, Low = 1, Medium = 2, High = 3 };

struct RtcpFeedback {
  int32_t feedback_type = 0;
  std::optional<int32_t> message_type;
};

struct RtpCodecParameters {
  // Filled on reading; a write identifies the codec by name and kind.
  std::string mime_type;
  std::string name;
  int32_t kind = 0;
  uint8_t payload_type = 0;
  std::optional<uint64_t> clock_rate;
  std::optional<uint16_t> channels;
  std::vector<RtcpFeedback> rtcp_feedback;
  std::vector<std::pair<std::string, std::string>> parameters;
};

struct RtpHeaderExtensionParameters {
  std::string uri;
  int32_t id = 0;
  bool encrypted = false;
};

struct RtcpParameters {
  std::string cname;
  std::optional<uint32_t> ssrc;
  bool reduced_size = false;
  bool mux = true;
};

struct RtpEncodingParameters {
  std::optional<uint32_t> ssrc;
  Priority priority = Priority::Low;
  std::optional<uint64_t> max_bitrate;
  std::optional<double> max_framerate;
  std::optional<double> scale_resolution_down_by;
  std::optional<std::string> scalability_mode;
  bool active = true;
  std::string rid;
  // Fields of libwebrtc's encoding that callers leave alone; carried so that a read-modify-write
  // hands them back unchanged.
  double bitrate_priority = 1.0;
  std::optional<int32_t> min_bitrate;
  std::optional<int32_t> num_temporal_layers;
  bool adaptive_ptime = false;
};

struct RtpParameters {
  std::string transaction_id;
  std::string mid;
  std::vector<RtpCodecParameters> codecs;
  std::vector<RtpHeaderExtensionParameters> header_extensions;
  std::vector<RtpEncodingParameters> encodings;
  RtcpParameters rtcp;
  std::optional<int32_t> degradation_preference;
};

struct RtpCodecCapability {
  std::string mime_type;
  std::optional<uint64_t> clock_rate;
  std::optional<uint16_t> channels;
  std::optional<std::string> sdp_fmtp_line;
};

struct RtpHeaderExtensionCapability {
  std::string uri;
  RtpTransceiverDirection direction = RtpTransceiverDirection::SendRecv;
};

struct RtpCapabilities {
  std::vector<RtpCodecCapability> codecs;
  std::vector<RtpHeaderExtensionCapability> header_extensions;
};

struct RtpTransceiverInit {
  RtpTransceiverDirection direction = RtpTransceiverDirection::SendRecv;
  std::vector<std::string> stream_ids;
  std::vector<RtpEncodingParameters> send_encodings;
};

}  // namespace quorin::rtc_binding
