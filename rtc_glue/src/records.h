// Records that cross the bridge: plain fields, an optional value as a has_ flag and the value,
// enumerations as libwebrtc's integers. The audio path's and the RTP records are the interface's
// own, one set for both layers (rtc_binding/records/).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rtc_binding/records/audio_path.h"
#include "rtc_binding/records/rtp_parameters.h"

namespace quorin::rtc_glue {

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

using rtc_binding::Priority;
using rtc_binding::RtcpFeedback;
using rtc_binding::RtcpParameters;
using rtc_binding::RtpCapabilities;
using rtc_binding::RtpCodecCapability;
using rtc_binding::RtpCodecParameters;
using rtc_binding::RtpEncodingParameters;
using rtc_binding::RtpHeaderExtensionCapability;
using rtc_binding::RtpHeaderExtensionParameters;
using rtc_binding::RtpParameters;
using rtc_binding::RtpTransceiverDirection;
using rtc_binding::RtpTransceiverInit;

}  // namespace quorin::rtc_glue
