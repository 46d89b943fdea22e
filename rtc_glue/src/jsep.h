// Session descriptions, ICE candidates and the observers that report offer, answer and
// description outcomes back to the binding layer.
#pragma once

#include <memory>
#include <string>

#include "api/candidate.h"
#include "api/jsep.h"
#include "api/set_local_description_observer_interface.h"
#include "api/set_remote_description_observer_interface.h"
#include "rtc_glue/src/callbacks.h"

namespace quorin::rtc_glue {

// Sole owner of one libwebrtc candidate. After take() the pointer is null, and the ffi readers
// dereference it without a check, so a taken candidate must not be read again.
class IceCandidate {
 public:
  explicit IceCandidate(std::unique_ptr<webrtc::IceCandidateInterface> candidate) : candidate_(std::move(candidate)) {}
  const webrtc::IceCandidateInterface* candidate() const { return candidate_.get(); }
  std::unique_ptr<webrtc::IceCandidateInterface> take() { return std::move(candidate_); }

 private:
  std::unique_ptr<webrtc::IceCandidateInterface> candidate_;
};

// Holds the candidate by value, so unlike IceCandidate it has no taken or null state.
class Candidate {
 public:
  explicit Candidate(cricket::Candidate candidate) : candidate_(std::move(candidate)) {}
  const cricket::Candidate& candidate() const { return candidate_; }

 private:
  cricket::Candidate candidate_;
};

// Sole owner of one libwebrtc description. take() empties the wrapper; copy() and the ffi readers
// dereference the pointer, so they may be called only before that.
class SessionDescription {
 public:
  explicit SessionDescription(std::unique_ptr<webrtc::SessionDescriptionInterface> description)
      : description_(std::move(description)) {}
  const webrtc::SessionDescriptionInterface* description() const { return description_.get(); }
  std::unique_ptr<webrtc::SessionDescriptionInterface> take() { return std::move(description_); }
  // A deep copy of libwebrtc's description, candidates included.
  std::unique_ptr<webrtc::SessionDescriptionInterface> copy() const;

 private:
  std::unique_ptr<webrtc::SessionDescriptionInterface> description_;
};

// Converts successes too: the set observers pass every outcome through it, and an OK RTCError
// arrives as error_type 0.
RtcError to_glue_error(const webrtc::RTCError& error);
// The text form of an SDP parse error: the line's byte length as 8 hex digits, the line, the
// description.
std::string sdp_parse_error_text(const webrtc::SdpParseError& error);

// Reports the outcome of one offer or answer request. OnSuccess and OnFailure both move context_
// away, so an instance must not be reused for a second request.
class NativeCreateSdpObserver : public webrtc::CreateSessionDescriptionObserver {
 public:
  NativeCreateSdpObserver(PeerContext context, CreateSdpCompletion completion)
      : context_(std::move(context)), completion_(completion) {}
  void OnSuccess(webrtc::SessionDescriptionInterface* description) override;
  void OnFailure(webrtc::RTCError error) override;

 private:
  PeerContext context_;
  CreateSdpCompletion completion_;
};

// Has a single completion for both outcomes, so the receiver tells success from failure by the
// error type. The context is moved out on the call, which makes the observer single use.
class NativeSetLocalSdpObserver : public webrtc::SetLocalDescriptionObserverInterface {
 public:
  NativeSetLocalSdpObserver(PeerContext context, ErrorCompletion on_complete)
      : context_(std::move(context)), on_complete_(on_complete) {}
  void OnSetLocalDescriptionComplete(webrtc::RTCError error) override;

 private:
  PeerContext context_;
  ErrorCompletion on_complete_;
};

// The remote counterpart, with the same single-use context and the same completion for success and
// failure.
class NativeSetRemoteSdpObserver : public webrtc::SetRemoteDescriptionObserverInterface {
 public:
  NativeSetRemoteSdpObserver(PeerContext context, ErrorCompletion on_complete)
      : context_(std::move(context)), on_complete_(on_complete) {}
  void OnSetRemoteDescriptionComplete(webrtc::RTCError error) override;

 private:
  PeerContext context_;
  ErrorCompletion on_complete_;
};

}  // namespace quorin::rtc_glue
