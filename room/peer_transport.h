#pragma once
// One of the room's two peer connections: the publisher, on which we offer, and the subscriber,
// on which the room offers. Candidates of the far side wait until its description is applied.
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "livekit.pb.h"
#include "rtc_binding/data_channel.h"
#include "rtc_binding/peer_connection.h"
#include "rtc_binding/peer_connection_factory.h"

namespace quorin::room {

struct PeerHandlers {
  // Called on libwebrtc's threads: each must hand its work over and return.
  std::function<void(std::string candidate_init)> on_candidate;
  std::function<void(rtc_binding::TrackEvent)> on_track;
  std::function<void(rtc_binding::PeerConnectionState)> on_state;
  // The far side opened a data channel (the room's, on the subscriber connection).
  std::function<void(rtc_binding::DataChannel)> on_data_channel;
};

class PeerTransport {
 public:
  static std::expected<std::unique_ptr<PeerTransport>, std::string> create(
      const rtc_binding::PeerConnectionFactory& factory, const livekit::JoinResponse& join, PeerHandlers handlers);
  ~PeerTransport();

  // The room's offer (subscriber): applied, answered; the answer's SDP.
  std::expected<std::string, std::string> answer(const std::string& offer);
  // Our offer (publisher): made and applied; its SDP, with Opus DTX asked for when `dtx`.
  std::expected<std::string, std::string> offer(bool dtx);
  std::expected<void, std::string> accept_answer(const std::string& answer);
  // A candidate of the far side, as the signal message's JSON carries it.
  std::expected<void, std::string> add_candidate(const std::string& candidate_init);

  const rtc_binding::PeerConnection& connection() const { return pc_; }
  void close();

 private:
  explicit PeerTransport(rtc_binding::PeerConnection pc) : pc_(std::move(pc)) {}
  std::expected<void, std::string> apply_remote(rtc_binding::SdpType type, const std::string& sdp);

  rtc_binding::PeerConnection pc_;
  bool remote_applied_ = false;
  std::vector<rtc_binding::IceCandidate> waiting_;
};

// The candidate as the signal message's JSON ("candidate", "sdpMid", "sdpMLineIndex").
std::string candidate_json(const rtc_binding::IceCandidate& candidate);

// Asks Opus for discontinuous transmission in every Opus format line of the offer.
std::string with_opus_dtx(std::string sdp);

}  // namespace quorin::room
