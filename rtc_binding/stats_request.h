// Statistics requests of peer connections and senders.
#pragma once

#include "rtc_binding/core.h"
#include "rtc_binding/peer_connection.h"
#include "rtc_binding/rtp_sender.h"
#include "rtc_binding/native/stats_request.h"

namespace quorin::rtc_binding {

using native::debug;
using native::display;
namespace peer_connection = native::peer_connection;
namespace rtp_sender = native::rtp_sender;

}  // namespace quorin::rtc_binding
