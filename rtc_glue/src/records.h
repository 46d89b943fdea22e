// Records that cross the bridge: plain fields, an optional value as a has_ flag and the value,
// a map as a list of pairs, enumerations as libwebrtc's integers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rtc_binding/records/audio_path.h"

namespace rtc_glue {

class Candidate;

struct RtcError {
  int32_t error_type = 0;
  std::string message;
  int32_t error_detail = 0;
  bool has_sctp_cause_code = false;
  uint16_t sctp_cause_code = 0;
};

struct SdpParseError {
  std::string line;
  std::string description;
};

struct IceServer {
  std::vector<std::string> urls;
  std::string username;
  std::string password;
};

struct RtcConfiguration {
  std::vector<IceServer> ice_servers;
  int32_t continual_gathering_policy = 0;
  int32_t ice_transport_type = 3;
  bool enable_sctp_snap = false;
};

struct RtcOfferAnswerOptions {
  int32_t offer_to_receive_video = -1;
  int32_t offer_to_receive_audio = -1;
  bool voice_activity_detection = true;
  bool ice_restart = false;
  bool use_rtp_mux = true;
  bool raw_packetization_for_video = false;
  int32_t num_simulcast_layers = 1;
  bool use_obsolete_sctp_sdp = false;
};

struct CodecParameter {
  std::string key;
  std::string value;
};

struct RtcpFeedback {
  int32_t feedback_type = 0;
  bool has_message_type = false;
  int32_t message_type = 0;
};

struct RtpCodecParameters {
  std::string mime_type;
  std::string name;
  int32_t kind = 0;
  int32_t payload_type = 0;
  bool has_clock_rate = false;
  int32_t clock_rate = 0;
  bool has_num_channels = false;
  int32_t num_channels = 0;
  bool has_max_ptime = false;
  int32_t max_ptime = 0;
  bool has_ptime = false;
  int32_t ptime = 0;
  std::vector<RtcpFeedback> rtcp_feedback;
  std::vector<CodecParameter> parameters;
};

struct RtpHeaderExtensionParameters {
  std::string uri;
  int32_t id = 0;
  bool encrypted = false;
};

struct RtcpParameters {
  bool has_ssrc = false;
  uint32_t ssrc = 0;
  std::string cname;
  bool reduced_size = false;
  bool mux = true;
};

struct RtpEncodingParameters {
  bool has_ssrc = false;
  uint32_t ssrc = 0;
  double bitrate_priority = 1.0;
  int32_t network_priority = 1;
  bool has_max_bitrate_bps = false;
  int32_t max_bitrate_bps = 0;
  bool has_min_bitrate_bps = false;
  int32_t min_bitrate_bps = 0;
  bool has_max_framerate = false;
  double max_framerate = 0.0;
  bool has_num_temporal_layers = false;
  int32_t num_temporal_layers = 0;
  bool has_scale_resolution_down_by = false;
  double scale_resolution_down_by = 0.0;
  bool has_scalability_mode = false;
  std::string scalability_mode;
  bool active = true;
  std::string rid;
  bool adaptive_ptime = false;
};

struct RtpParameters {
  std::string transaction_id;
  std::string mid;
  std::vector<RtpCodecParameters> codecs;
  std::vector<RtpHeaderExtensionParameters> header_extensions;
  std::vector<RtpEncodingParameters> encodings;
  RtcpParameters rtcp;
  bool has_degradation_preference = false;
  int32_t degradation_preference = 0;
};

struct RtpCodecCapability {
  std::string mime_type;
  std::string name;
  int32_t kind = 0;
  bool has_clock_rate = false;
  int32_t clock_rate = 0;
  bool has_preferred_payload_type = false;
  int32_t preferred_payload_type = 0;
  bool has_num_channels = false;
  int32_t num_channels = 0;
  std::vector<RtcpFeedback> rtcp_feedback;
  std::vector<CodecParameter> parameters;
};

struct RtpHeaderExtensionCapability {
  std::string uri;
  bool has_preferred_id = false;
  int32_t preferred_id = 0;
  bool preferred_encrypt = false;
  int32_t direction = 0;
};

struct RtpCapabilities {
  std::vector<RtpCodecCapability> codecs;
  std::vector<RtpHeaderExtensionCapability> header_extensions;
  std::vector<int32_t> fec;
};

struct RtpTransceiverInit {
  int32_t direction = 0;
  std::vector<std::string> stream_ids;
  std::vector<RtpEncodingParameters> send_encodings;
};

struct DataChannelInit {
  bool ordered = true;
  bool has_max_retransmit_time = false;
  int32_t max_retransmit_time = 0;
  bool has_max_retransmits = false;
  int32_t max_retransmits = 0;
  std::string protocol;
  bool negotiated = false;
  int32_t id = -1;
  bool has_priority = false;
  int32_t priority = 0;
};

struct CandidatePair {
  std::shared_ptr<Candidate> local;
  std::shared_ptr<Candidate> remote;
};

struct CandidatePairChangeEvent {
  CandidatePair selected_candidate_pair;
  int64_t last_data_received_ms = 0;
  std::string reason;
  int64_t estimated_disconnected_time_ms = 0;
};

// The text form of an RtcError carried by a failing bridged operation: type, detail, SCTP flag and
// cause as fixed-width lower-case hexadecimal (8, 8, 2, 4), then the message.
std::string rtc_error_text(const RtcError& error);

using rtc_binding::AudioPathCounters;
using rtc_binding::AudioPathStats;
using rtc_binding::ProcessingWitness;
using rtc_binding::RuntimeLifetimeProbe;
using rtc_binding::TapFrame;

}  // namespace rtc_glue
