// Statistics requests: the report as libwebrtc's JSON text (empty when it has no entries).
#pragma once

#include <string>

#include "rtc_binding/native/core.h"
#include "rtc_binding/native/peer_connection.h"
#include "rtc_binding/native/rtp_sender.h"

namespace quorin::rtc_binding::native {

namespace peer_connection {
Pending<std::string> get_stats(const PeerConnection& pc);
}
namespace rtp_sender {
Pending<std::string> get_stats(const RtpSender& sender);
}

}  // namespace quorin::rtc_binding::native
