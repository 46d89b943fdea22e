/*
 * Creates, reads, copies and prints session descriptions and ICE candidates through the glue. Text
 * and enums cross as owned strings and int32_t, and returned handles are moved into records. When
 * parsing fails, the glue's single error string is split back into the offending line and its
 * description.
 */
#include "rtc_binding/native/session_description.h"

#include "rtc_glue/src/ffi.h"

namespace quorin::rtc_binding::native {

// Indexed by the enum's value, so the order of names must follow SdpType. These are the enumerator
// spellings for debug output; to_text gives the lowercase SDP ones, "PrAnswer" here against
// "pranswer" there.
std::string_view debug_text(SdpType type) {
  static constexpr std::string_view names[] = {"Offer", "PrAnswer", "Answer", "Rollback"};
  return names[static_cast<size_t>(type)];
}

std::string_view sdp_type::to_text(SdpType type) {
  static constexpr std::string_view names[] = {"offer", "pranswer", "answer", "rollback"};
  return names[static_cast<size_t>(type)];
}

namespace jsep {

// For "00000005m=badoops" the prefix gives 5, so the line is "m=bad" and the description "oops". A
// length prefix is used because either text may contain whatever would serve as a separator.
SdpParseError ffi::sdp_parse_error_to_binding(std::string_view text) {
  // The glue always writes this form; anything else is a broken invariant.
  if (text.size() < 8) fatal("malformed sdp parse error text");
  size_t length = 0;
  for (char c : text.substr(0, 8)) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      fatal("malformed sdp parse error text");
    }
    // Shifts the digits so far by one hex place: "0000001a" ends as 1 * 16 + 10 = 26.
    length = length * 16 + static_cast<size_t>(digit);
  }
  // Subtracting is sound because the size is known to be at least 8. Equality passes and leaves an
  // empty description.
  if (text.size() - 8 < length) fatal("malformed sdp parse error text");
  return SdpParseError{std::string(text.substr(8, length)), std::string(text.substr(8 + length))};
}

std::expected<SessionDescription, SdpParseError> create_session_description(SdpType type, std::string_view sdp) {
  auto result = rtc_bridge::jsep::ffi::create_session_description(static_cast<int32_t>(type), std::string(sdp));
  if (!result) return std::unexpected(ffi::sdp_parse_error_to_binding(result.error()));
  return SessionDescription{std::move(*result)};
}

// The 4 is the number of SdpType enumerators and must grow with the enum.
SdpType sdp_type(const SessionDescription& description) {
  return enum_from_glue<SdpType>(
      rtc_bridge::jsep::ffi::sdp_type(get<rtc_glue::SessionDescription>(description.handle, "SessionDescription")), 4,
      "SdpType");
}

std::string session_description_to_string(const SessionDescription& description) {
  return rtc_bridge::jsep::ffi::session_description_to_string(
      get<rtc_glue::SessionDescription>(description.handle, "SessionDescription"));
}

// The copy is made by the glue, and the new record holds the handle it returns, apart from the
// source's.
SessionDescription clone_session_description(const SessionDescription& description) {
  return SessionDescription{rtc_bridge::jsep::ffi::clone_session_description(
      get<rtc_glue::SessionDescription>(description.handle, "SessionDescription"))};
}

std::expected<IceCandidate, SdpParseError> create_ice_candidate_checked(std::string_view sdp_mid,
                                                                        int32_t sdp_mline_index, std::string_view sdp) {
  auto result =
      rtc_bridge::jsep::ffi::create_ice_candidate_checked(std::string(sdp_mid), sdp_mline_index, std::string(sdp));
  if (!result) return std::unexpected(ffi::sdp_parse_error_to_binding(result.error()));
  return IceCandidate{std::move(*result)};
}

std::string ice_candidate_sdp_mid(const IceCandidate& candidate) {
  return rtc_bridge::jsep::ffi::ice_candidate_sdp_mid(get<rtc_glue::IceCandidate>(candidate.handle, "IceCandidate"));
}

int32_t ice_candidate_sdp_mline_index(const IceCandidate& candidate) {
  return rtc_bridge::jsep::ffi::ice_candidate_sdp_mline_index(
      get<rtc_glue::IceCandidate>(candidate.handle, "IceCandidate"));
}

std::string ice_candidate_to_string(const IceCandidate& candidate) {
  return rtc_bridge::jsep::ffi::ice_candidate_to_string(get<rtc_glue::IceCandidate>(candidate.handle, "IceCandidate"));
}

}  // namespace jsep

// Shows the type only; the SDP text is left out.
std::string debug(const SessionDescription& description) {
  return "SessionDescription { sdp_type: " + std::string(debug_text(jsep::sdp_type(description))) + " }";
}

std::string debug(const IceCandidate& candidate) {
  return "IceCandidate { candidate: \"" + jsep::ice_candidate_to_string(candidate) + "\" }";
}

}  // namespace quorin::rtc_binding::native
