// Session descriptions and ICE candidates.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "rtc_binding/native/core.h"

namespace quorin::rtc_binding::native {

// Types and calls for SDP offers and answers and for ICE candidates, each held as a handle to a
// glue object. Creation parses the text and returns either a record or an SdpParseError, and the
// other jsep functions read or copy an existing record. The enumerator values cross to the glue as
// integers and index the name tables, so they must stay contiguous from zero.
enum class SdpType : uint8_t { Offer = 0, PrAnswer = 1, Answer = 2, Rollback = 3 };
std::string_view debug_text(SdpType type);

namespace sdp_type {
std::string_view to_text(SdpType type);
}

struct SessionDescription {
  rtc_glue::UniqueSessionDescription handle;
};

// Copies share one candidate, whereas a second SessionDescription is obtained through
// clone_session_description.
struct IceCandidate {
  std::shared_ptr<rtc_glue::IceCandidate> handle;
};

namespace jsep {
std::expected<SessionDescription, SdpParseError> create_session_description(SdpType type, std::string_view sdp);
SdpType sdp_type(const SessionDescription& description);
std::string session_description_to_string(const SessionDescription& description);
SessionDescription clone_session_description(const SessionDescription& description);

// The views need to live only for the call, since the text is copied into strings.
std::expected<IceCandidate, SdpParseError> create_ice_candidate_checked(std::string_view sdp_mid,
                                                                        int32_t sdp_mline_index, std::string_view sdp);
std::string ice_candidate_sdp_mid(const IceCandidate& candidate);
int32_t ice_candidate_sdp_mline_index(const IceCandidate& candidate);
std::string ice_candidate_to_string(const IceCandidate& candidate);

namespace ffi {
// Reads the parse-error text the glue raised: 8 hex digits of the line's byte length, the line,
// the description.
SdpParseError sdp_parse_error_to_binding(std::string_view text);
}  // namespace ffi
}  // namespace jsep

std::string debug(const SessionDescription& description);
std::string debug(const IceCandidate& candidate);

}  // namespace quorin::rtc_binding::native
