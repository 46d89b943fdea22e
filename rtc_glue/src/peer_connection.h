// The peer connection handle, which is also libwebrtc's observer of that connection and forwards
// every event to the binding layer's observer box.
#pragma once

#include <memory>

#include "api/peer_connection_interface.h"
#include "rtc_glue/src/callbacks.h"

namespace quorin::rtc_glue {

class RtcRuntime;

// libwebrtc keeps a plain pointer to its observer, so this object must stay at one address and
// outlive the connection it observes. That is why copying is deleted below.
class PeerConnection final : public webrtc::PeerConnectionObserver {
 public:
  // The factory may be null here: create_peer_connection builds this object before it tests the
  // factory, so nothing may be called through the pointer until initialize.
  PeerConnection(std::shared_ptr<RtcRuntime> runtime,
                 rtc::scoped_refptr<webrtc::PeerConnectionFactoryInterface> factory,
                 PeerConnectionObserverWrapper observer);
  ~PeerConnection() override;
  PeerConnection(const PeerConnection&) = delete;
  PeerConnection& operator=(const PeerConnection&) = delete;

  // Creates libwebrtc's connection with this object as its observer; false when refused.
  bool initialize(const webrtc::PeerConnectionInterface::RTCConfiguration& configuration);

  // Holds no connection until initialize has created one. The reference is to the member itself,
  // so copy the scoped_refptr to keep the connection beyond this object's life.
  const rtc::scoped_refptr<webrtc::PeerConnectionInterface>& peer_connection() const { return peer_connection_; }
  const std::shared_ptr<RtcRuntime>& runtime() const { return rtc_runtime_; }

  // libwebrtc raises these events on its signaling thread; a handler that blocks also holds up the
  // API calls that are proxied to that thread.
  void OnSignalingChange(webrtc::PeerConnectionInterface::SignalingState state) override;
  void OnAddStream(rtc::scoped_refptr<webrtc::MediaStreamInterface> stream) override;
  void OnRemoveStream(rtc::scoped_refptr<webrtc::MediaStreamInterface> stream) override;
  void OnDataChannel(rtc::scoped_refptr<webrtc::DataChannelInterface> channel) override;
  void OnRenegotiationNeeded() override;
  void OnNegotiationNeededEvent(uint32_t event_id) override;
  void OnIceConnectionChange(webrtc::PeerConnectionInterface::IceConnectionState state) override;
  void OnStandardizedIceConnectionChange(webrtc::PeerConnectionInterface::IceConnectionState state) override;
  void OnConnectionChange(webrtc::PeerConnectionInterface::PeerConnectionState state) override;
  void OnIceGatheringChange(webrtc::PeerConnectionInterface::IceGatheringState state) override;
  // The candidate stays libwebrtc's property and is valid only during the call, so whatever is
  // needed later must be copied out.
  void OnIceCandidate(const webrtc::IceCandidateInterface* candidate) override;
  void OnIceCandidateError(const std::string& address, int port, const std::string& url, int error_code,
                           const std::string& error_text) override;
  void OnIceCandidatesRemoved(const std::vector<cricket::Candidate>& candidates) override;
  void OnIceConnectionReceivingChange(bool receiving) override;
  void OnIceSelectedCandidatePairChanged(const cricket::CandidatePairChangeEvent& event) override;
  void OnAddTrack(rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver,
                  const std::vector<rtc::scoped_refptr<webrtc::MediaStreamInterface>>& streams) override;
  // Under Unified Plan a new remote track is reported both here and through OnAddTrack, so a
  // consumer of both must expect the pair.
  void OnTrack(rtc::scoped_refptr<webrtc::RtpTransceiverInterface> transceiver) override;
  void OnRemoveTrack(rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver) override;
  void OnInterestingUsage(int usage_pattern) override;

 private:
  // Members are destroyed in reverse order: the connection goes first, then the observer it
  // reports to, then the factory, and last this share of the runtime. Keep the order when adding
  // fields.
  std::shared_ptr<RtcRuntime> rtc_runtime_;
  rtc::scoped_refptr<webrtc::PeerConnectionFactoryInterface> pc_factory_;
  PeerConnectionObserverWrapper observer_;
  rtc::scoped_refptr<webrtc::PeerConnectionInterface> peer_connection_;
};

webrtc::PeerConnectionInterface::RTCConfiguration to_webrtc(const RtcConfiguration& configuration);

}  // namespace quorin::rtc_glue
