/*
 * Moves session descriptions, ICE candidates and their errors between libwebrtc and the binding
 * layer. The parsing functions run inside guarded and turn a null parse result into an exception
 * that carries the parse error as text. The observers move their stored context into a completion
 * function, so one observer serves one outcome. Text read out of candidates and descriptions
 * passes through utf8_lossy, and enums cross as int32_t.
 */
#include "rtc_glue/src/jsep.h"

#include <cstdio>
#include <stdexcept>

#include "rtc_glue/src/ffi.h"

namespace quorin::rtc_glue {

std::unique_ptr<::webrtc::SessionDescriptionInterface> SessionDescription::copy() const {
  return description_->Clone();
}

// Defined where SessionDescription is complete, so that the delete runs its destructor and frees
// the libwebrtc description it holds.
void SessionDescriptionDeleter::operator()(SessionDescription* description) const noexcept { delete description; }

RtcError to_glue_error(const ::webrtc::RTCError& error) {
  RtcError record;
  record.error_type = static_cast<int32_t>(error.type());
  record.message = utf8_lossy(error.message());
  record.error_detail = static_cast<int32_t>(error.error_detail());
  record.has_sctp_cause_code = error.sctp_cause_code().has_value();
  // A missing cause code is written as 0, so readers must check has_sctp_cause_code before they
  // trust the number.
  record.sctp_cause_code = error.sctp_cause_code().value_or(0);
  return record;
}

std::string sdp_parse_error_text(const ::webrtc::SdpParseError& error) {
  // A fixed-width prefix lets the reader cut the line from the description without a separator: a
  // line of 26 bytes gives "0000001a", then those 26 bytes, then the description.
  char length[16];
  std::snprintf(length, sizeof length, "%08zx", error.line.size());
  return std::string(length) + error.line + error.description;
}

void NativeCreateSdpObserver::OnSuccess(::webrtc::SessionDescriptionInterface* description) {
  // libwebrtc hands over ownership through the raw pointer, so it is wrapped before anything else
  // happens to it.
  UniqueSessionDescription wrapped(
      new SessionDescription(std::unique_ptr<::webrtc::SessionDescriptionInterface>(description)));
  // The context is moved out here, which leaves nothing for a second outcome to report with.
  completion_.on_success(std::move(context_), std::move(wrapped));
}

void NativeCreateSdpObserver::OnFailure(::webrtc::RTCError error) {
  completion_.on_error(std::move(context_), to_glue_error(error));
}

void NativeSetLocalSdpObserver::OnSetLocalDescriptionComplete(::webrtc::RTCError error) {
  on_complete_(std::move(context_), to_glue_error(error));
}

void NativeSetRemoteSdpObserver::OnSetRemoteDescriptionComplete(::webrtc::RTCError error) {
  on_complete_(std::move(context_), to_glue_error(error));
}

}  // namespace quorin::rtc_glue

namespace quorin::rtc_bridge::jsep::ffi {

Fallible<std::shared_ptr<rtc_glue::IceCandidate>> create_ice_candidate_checked(std::string sdp_mid,
                                                                               int32_t sdp_mline_index,
                                                                               std::string sdp) {
  return rtc_glue::guarded([&] {
    ::webrtc::SdpParseError error;
    std::unique_ptr<::webrtc::IceCandidateInterface> candidate(
        ::webrtc::CreateIceCandidate(sdp_mid, sdp_mline_index, sdp, &error));
    // The error is filled by the parser when it returns null, so it is read only on this path.
    if (!candidate) throw std::runtime_error(rtc_glue::sdp_parse_error_text(error));
    return std::make_shared<rtc_glue::IceCandidate>(std::move(candidate));
  });
}

Fallible<rtc_glue::UniqueSessionDescription> create_session_description(int32_t sdp_type, std::string sdp) {
  return rtc_glue::guarded([&] {
    // The number must follow libwebrtc's own SdpType numbering, the same that sdp_type returns;
    // the cast does not check it.
    const auto type = static_cast<::webrtc::SdpType>(sdp_type);
    ::webrtc::SdpParseError error;
    auto description = ::webrtc::CreateSessionDescription(type, sdp, &error);
    if (!description) throw std::runtime_error(rtc_glue::sdp_parse_error_text(error));
    return rtc_glue::UniqueSessionDescription(new rtc_glue::SessionDescription(std::move(description)));
  });
}

std::string ice_candidate_sdp_mid(const rtc_glue::IceCandidate& candidate) {
  return rtc_glue::utf8_lossy(candidate.candidate()->sdp_mid());
}

int32_t ice_candidate_sdp_mline_index(const rtc_glue::IceCandidate& candidate) {
  return candidate.candidate()->sdp_mline_index();
}

std::string ice_candidate_to_string(const rtc_glue::IceCandidate& candidate) {
  std::string text;
  candidate.candidate()->ToString(&text);
  return rtc_glue::utf8_lossy(text);
}

rtc_glue::UniqueSessionDescription clone_session_description(const rtc_glue::SessionDescription& description) {
  // The clone owns its own description, so taking from one wrapper leaves the other usable.
  return rtc_glue::UniqueSessionDescription(new rtc_glue::SessionDescription(description.copy()));
}

int32_t sdp_type(const rtc_glue::SessionDescription& description) {
  return static_cast<int32_t>(description.description()->GetType());
}

std::string session_description_to_string(const rtc_glue::SessionDescription& description) {
  std::string text;
  description.description()->ToString(&text);
  return rtc_glue::utf8_lossy(text);
}

}  // namespace quorin::rtc_bridge::jsep::ffi
