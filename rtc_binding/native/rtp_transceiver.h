// RTP transceivers.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rtc_binding/native/core.h"
#include "rtc_binding/native/rtp_parameters.h"
#include "rtc_binding/native/rtp_sender.h"

namespace quorin::rtc_binding::native {

// A record that shares ownership of one glue transceiver, with free functions that read its state,
// hand out its sender and receiver, and change its codecs or stop it. Copies refer to the same
// object.
struct RtpTransceiver {
  std::shared_ptr<rtc_glue::RtpTransceiver> handle;
};

namespace rtp_transceiver {
// An empty mid is reported as nullopt too.
std::optional<std::string> mid(const RtpTransceiver& transceiver);
RtpTransceiverDirection direction(const RtpTransceiver& transceiver);
RtpSender sender(const RtpTransceiver& transceiver);
RtpReceiver receiver(const RtpTransceiver& transceiver);
// Every mime type must start with "audio/" or "video/", else the call is fatal; other refusals
// come back as RtcError.
std::expected<void, RtcError> set_codec_preferences(const RtpTransceiver& transceiver,
                                                    std::vector<RtpCodecCapability> codecs);
// Stops the transceiver for good; its direction becomes Stopped after the next negotiation.
std::expected<void, RtcError> stop(const RtpTransceiver& transceiver);
}  // namespace rtp_transceiver

std::string debug(const RtpTransceiver& transceiver);

}  // namespace quorin::rtc_binding::native
