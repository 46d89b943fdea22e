/*
 * Reaches a transceiver's properties through the glue and wraps the sender and receiver handles it
 * returns in their own records. Calls that can fail return the glue's error text as an RtcError,
 * while codec preferences are checked on this side before they cross.
 */
#include "rtc_binding/native/rtp_transceiver.h"

#include "rtc_glue/src/ffi.h"

namespace quorin::rtc_binding::native {

namespace ffi = rtc_bridge::rtp_transceiver::ffi;

namespace {
rtc_glue::RtpTransceiver& glue(const RtpTransceiver& transceiver) {
  return get<rtc_glue::RtpTransceiver>(transceiver.handle, "RtpTransceiver");
}
}  // namespace

// An absent mid and an empty one both come out as nullopt, so a caller that gets a string can rely
// on it being non-empty.
std::optional<std::string> rtp_transceiver::mid(const RtpTransceiver& transceiver) {
  auto result = ffi::mid(glue(transceiver));
  if (!result || result->empty()) return std::nullopt;
  return std::move(*result);
}

RtpTransceiverDirection rtp_transceiver::direction(const RtpTransceiver& transceiver) {
  return rtp_transceiver_direction::from_glue(ffi::direction(glue(transceiver)));
}

RtpSender rtp_transceiver::sender(const RtpTransceiver& transceiver) {
  return RtpSender{ffi::sender(glue(transceiver))};
}

RtpReceiver rtp_transceiver::receiver(const RtpTransceiver& transceiver) {
  return RtpReceiver{ffi::receiver(glue(transceiver))};
}

std::expected<void, RtcError> rtp_transceiver::set_codec_preferences(const RtpTransceiver& transceiver,
                                                                     std::vector<RtpCodecCapability> codecs) {
  auto& object = glue(transceiver);
  // Must run before the move below, which gives the list away. A mime type such as "text/plain" is
  // fatal here and never reaches the bridge.
  rtp_codec_capability::check_to_glue(codecs);
  auto result = ffi::set_codec_preferences(object, std::move(codecs));
  if (!result) return std::unexpected(rtc_error::from_failure_text(result.error()));
  return {};
}

std::expected<void, RtcError> rtp_transceiver::stop(const RtpTransceiver& transceiver) {
  auto result = ffi::stop(glue(transceiver));
  if (!result) return std::unexpected(rtc_error::from_failure_text(result.error()));
  return {};
}

// Builds fresh sender and receiver records and runs their debug(), so this makes several glue
// calls, parameter checks included.
std::string debug(const RtpTransceiver& transceiver) {
  const auto mid = rtp_transceiver::mid(transceiver);
  return "RtpTransceiver { mid: " + (mid ? "Some(\"" + *mid + "\")" : std::string("None")) +
         ", direction: " + std::string(debug_text(rtp_transceiver::direction(transceiver))) +
         ", sender: " + debug(rtp_transceiver::sender(transceiver)) +
         ", receiver: " + debug(rtp_transceiver::receiver(transceiver)) + " }";
}

}  // namespace quorin::rtc_binding::native
