/*
 * Bridge functions over an `RtpTransceiver` handle: they read its state, hand out its two halves
 * and change its codecs or stop it. Operations that libwebrtc can refuse throw its error as text
 * inside `guarded`, which makes it the failing result.
 */
#include "rtc_glue/src/ffi.h"
#include "rtc_glue/src/jsep.h"
#include "rtc_glue/src/rtp.h"
#include "rtc_glue/src/rtp_parameters.h"

namespace quorin::rtc_bridge::rtp_transceiver::ffi {

int32_t direction(const rtc_glue::RtpTransceiver& transceiver) {
  return static_cast<int32_t>(transceiver.object->direction());
}

Fallible<std::string> mid(const rtc_glue::RtpTransceiver& transceiver) {
  // Before negotiation there is no mid, and the caller gets an empty string.
  return rtc_glue::guarded([&] { return rtc_glue::utf8_checked(transceiver.object->mid().value_or("")); });
}

std::shared_ptr<rtc_glue::RtpSender> sender(const rtc_glue::RtpTransceiver& transceiver) {
  // A new handle on each call, sharing runtime and peer connection; the sender needs the latter
  // for its statistics.
  return std::make_shared<rtc_glue::RtpSender>(transceiver.runtime, transceiver.object->sender(),
                                               transceiver.peer_connection);
}

std::shared_ptr<rtc_glue::RtpReceiver> receiver(const rtc_glue::RtpTransceiver& transceiver) {
  return std::make_shared<rtc_glue::RtpReceiver>(transceiver.runtime, transceiver.object->receiver(),
                                                 transceiver.peer_connection);
}

Fallible<void> set_codec_preferences(rtc_glue::RtpTransceiver& transceiver,
                                     std::vector<rtc_glue::RtpCodecCapability> codecs) {
  return rtc_glue::guarded([&] {
    std::vector<::webrtc::RtpCodecCapability> converted;
    for (auto& codec : codecs) converted.push_back(rtc_glue::to_webrtc(std::move(codec)));
    // The order of the list is the order of preference, and an empty list restores libwebrtc's
    // defaults.
    const ::webrtc::RTCError error = transceiver.object->SetCodecPreferences(converted);
    if (!error.ok()) {
      throw std::runtime_error(rtc_glue::rtc_error_text(rtc_glue::to_glue_error(error)));
    }
  });
}

Fallible<void> stop(rtc_glue::RtpTransceiver& transceiver) {
  return rtc_glue::guarded([&] {
    // The standard stop: the transceiver is stopping at once, but counts as stopped only after the
    // next negotiation.
    const ::webrtc::RTCError error = transceiver.object->StopStandard();
    if (!error.ok()) {
      throw std::runtime_error(rtc_glue::rtc_error_text(rtc_glue::to_glue_error(error)));
    }
  });
}

}  // namespace quorin::rtc_bridge::rtp_transceiver::ffi
