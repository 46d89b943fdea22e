#pragma once
// Reading the room's signal messages: one binary WebSocket message is one SignalResponse.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "livekit.pb.h"

namespace quorin::room {

// Larger messages are refused before parsing: a join response of a full room stays well below.
inline constexpr std::size_t max_signal_message = 1024 * 1024;

std::expected<livekit::SignalResponse, std::string> decode_signal_response(std::string_view bytes);

// "UnknownReason", "ClientInitiated", ...: the protocol's disconnect reason in camel case; values
// the protocol does not know read as "UnknownReason".
std::string disconnect_reason_name(int reason);

}  // namespace quorin::room
