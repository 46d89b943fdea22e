#pragma once
// Where the signal link goes: the room's address with "/rtc" and the join parameters. The access
// token is never part of it; it travels in the Authorization header.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace quorin::room {

struct SignalAddress {
  bool secure = false;  // wss
  std::string host;     // without IPv6 brackets
  std::uint16_t port = 0;
  std::string target;  // path and query of the upgrade request
  std::string host_field;
};

struct JoinParameters {
  bool auto_subscribe = true;
  bool adaptive_stream = false;
};

// Only ws and wss addresses with a host and without user info, query or fragment are taken.
std::expected<SignalAddress, std::string> signal_address(std::string_view url, const JoinParameters& join);

}  // namespace quorin::room
