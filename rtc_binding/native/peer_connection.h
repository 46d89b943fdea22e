// Peer connections: configuration, offer and answer, descriptions, candidates, transceivers, data
// channels, states, closing, and the observer record through which events reach handlers.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rtc_binding/native/core.h"
#include "rtc_binding/native/data_channel.h"
#include "rtc_binding/native/media_stream_track.h"
#include "rtc_binding/native/rtp_parameters.h"
#include "rtc_binding/native/rtp_sender.h"
#include "rtc_binding/native/rtp_transceiver.h"
#include "rtc_binding/native/session_description.h"
#include "rtc_glue/src/callbacks.h"

namespace quorin::rtc_binding::native {

enum class SignalingState : uint8_t {
  Stable = 0,
  HaveLocalOffer = 1,
  HaveLocalPrAnswer = 2,
  HaveRemoteOffer = 3,
  HaveRemotePrAnswer = 4,
  Closed = 5,
};
enum class PeerConnectionState : uint8_t {
  New = 0,
  Connecting = 1,
  Connected = 2,
  Disconnected = 3,
  Failed = 4,
  Closed = 5,
};
enum class IceConnectionState : uint8_t {
  New = 0,
  Checking = 1,
  Connected = 2,
  Completed = 3,
  Failed = 4,
  Disconnected = 5,
  Closed = 6,
  Max = 7,
};
enum class IceGatheringState : uint8_t { New = 0, Gathering = 1, Complete = 2 };

struct IceCandidateError {
  std::string address;
  int32_t port = 0;
  std::string url;
  int32_t error_code = 0;
  std::string error_text;
};

struct TrackEvent {
  RtpReceiver receiver;
  std::vector<MediaStream> streams;
  RtcMediaTrack track;
  RtpTransceiver transceiver;
};

// Nine handler slots shared by the PeerConnection values and the glue's observer wrapper.
struct PeerObserver {
  HandlerSlot<PeerConnectionState> on_connection_change;
  HandlerSlot<DataChannel> on_data_channel;
  HandlerSlot<IceCandidate> on_ice_candidate;
  HandlerSlot<IceCandidateError> on_ice_candidate_error;
  HandlerSlot<IceConnectionState> on_ice_connection_change;
  HandlerSlot<IceGatheringState> on_ice_gathering_change;
  HandlerSlot<uint32_t> on_negotiation_needed;
  HandlerSlot<SignalingState> on_signaling_change;
  HandlerSlot<TrackEvent> on_track;
};
rtc_glue::PeerConnectionObserverWrapper make_observer_wrapper(std::shared_ptr<PeerObserver> observer);

struct PeerConnection {
  std::shared_ptr<PeerObserver> observer;
  std::shared_ptr<rtc_glue::PeerConnection> handle;
};

struct OfferOptions {
  bool ice_restart = false;
  bool offer_to_receive_audio = false;
  bool offer_to_receive_video = false;
};
struct AnswerOptions {};

struct IceServer {
  std::vector<std::string> urls;
  std::string username;
  std::string password;
};
enum class ContinualGatheringPolicy : uint8_t { GatherOnce = 0, GatherContinually = 1 };
enum class IceTransportsType : uint8_t { Relay = 0, NoHost = 1, All = 2 };

struct RtcConfiguration {
  std::vector<IceServer> ice_servers;
  ContinualGatheringPolicy continual_gathering_policy;
  IceTransportsType ice_transport_type;
  bool enable_sctp_snap;
};

namespace rtc_configuration {
rtc_glue::RtcConfiguration to_glue(RtcConfiguration configuration);
}
namespace offer_options {
rtc_glue::RtcOfferAnswerOptions to_glue(const OfferOptions& options);
rtc_glue::RtcOfferAnswerOptions answer_to_glue(const AnswerOptions& options);
}  // namespace offer_options

namespace peer_connection {
Pending<SessionDescription> create_offer(const PeerConnection& pc, OfferOptions options);
Pending<SessionDescription> create_answer(const PeerConnection& pc, AnswerOptions options);
Pending<void> set_local_description(const PeerConnection& pc, SessionDescription description);
Pending<void> set_remote_description(const PeerConnection& pc, SessionDescription description);
Pending<void> add_ice_candidate(const PeerConnection& pc, IceCandidate candidate);

std::expected<void, RtcError> set_configuration(const PeerConnection& pc, RtcConfiguration configuration);
std::expected<RtpTransceiver, RtcError> add_transceiver(const PeerConnection& pc, const RtcMediaTrack& track,
                                                        RtpTransceiverInit init);
std::expected<RtpTransceiver, RtcError> add_transceiver_for_media(const PeerConnection& pc, MediaType kind,
                                                                  RtpTransceiverInit init);
std::expected<DataChannel, RtcError> create_data_channel(const PeerConnection& pc, std::string_view label,
                                                         DataChannelInit init);
std::expected<void, RtcError> remove_track(const PeerConnection& pc, RtpSender sender);
std::vector<RtpTransceiver> get_transceivers(const PeerConnection& pc);
SignalingState signaling_state(const PeerConnection& pc);
PeerConnectionState connection_state(const PeerConnection& pc);
std::optional<SessionDescription> local_description(const PeerConnection& pc);
std::optional<SessionDescription> remote_description(const PeerConnection& pc);
void close(const PeerConnection& pc);

void on_connection_change(const PeerConnection& pc, std::function<void(PeerConnectionState)> handler);
void on_data_channel(const PeerConnection& pc, std::function<void(DataChannel)> handler);
void on_ice_candidate(const PeerConnection& pc, std::function<void(IceCandidate)> handler);
void on_ice_candidate_error(const PeerConnection& pc, std::function<void(IceCandidateError)> handler);
void on_ice_connection_change(const PeerConnection& pc, std::function<void(IceConnectionState)> handler);
void on_ice_gathering_change(const PeerConnection& pc, std::function<void(IceGatheringState)> handler);
void on_negotiation_needed(const PeerConnection& pc, std::function<void(uint32_t)> handler);
void on_signaling_change(const PeerConnection& pc, std::function<void(SignalingState)> handler);
void on_track(const PeerConnection& pc, std::function<void(TrackEvent)> handler);
}  // namespace peer_connection

namespace signaling_state {
SignalingState from_glue(int32_t value);
}
namespace peer_connection_state {
PeerConnectionState from_glue(int32_t value);
}

}  // namespace quorin::rtc_binding::native
