#include "room/signal_decoder.h"

#include <cctype>

namespace quorin::room {

std::expected<livekit::SignalResponse, std::string> decode_signal_response(std::string_view bytes) {
  if (bytes.size() > max_signal_message) return std::unexpected("signal message too large");
  livekit::SignalResponse response;
  if (!response.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    return std::unexpected("unreadable signal message");
  }
  return response;
}

std::string disconnect_reason_name(int reason) {
  if (!livekit::DisconnectReason_IsValid(reason)) reason = livekit::UNKNOWN_REASON;
  const std::string& upper = livekit::DisconnectReason_Name(static_cast<livekit::DisconnectReason>(reason));
  std::string camel;
  bool word_start = true;
  for (char c : upper) {
    if (c == '_') {
      word_start = true;
      continue;
    }
    const auto b = static_cast<unsigned char>(c);
    camel.push_back(static_cast<char>(word_start ? std::toupper(b) : std::tolower(b)));
    word_start = false;
  }
  return camel;
}

}  // namespace quorin::room
