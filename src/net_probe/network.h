#pragma once
// What the probe needs of the network: a resolver, a connector that tries one address within a
// time limit, and a clock; the system's own, or stand-ins a test drives.
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "src/net_probe/network_error.h"

namespace quorin::net_probe {

struct IpAddress {
  int family = AF_INET;                  // AF_INET or AF_INET6
  std::array<std::uint8_t, 16> bytes{};  // the first 4 for IPv4

  bool operator==(const IpAddress&) const = default;
  static IpAddress v4(std::array<std::uint8_t, 4> octets) {
    IpAddress address;
    std::copy(octets.begin(), octets.end(), address.bytes.begin());
    return address;
  }
  static IpAddress v6(std::array<std::uint8_t, 16> bytes) { return {.family = AF_INET6, .bytes = bytes}; }
};

using Clock = std::function<std::chrono::steady_clock::time_point()>;

struct Network {
  // Every address the name has, in the resolver's order.
  std::function<std::expected<std::vector<IpAddress>, NetworkError>(std::string_view host, std::uint16_t port)> resolve;
  // A TCP connection to the address, closed at once.
  std::function<std::expected<void, NetworkError>(const IpAddress& address, std::uint16_t port,
                                                  std::chrono::milliseconds limit)>
      connect;
  Clock now;
};

// getaddrinfo, non-blocking connects with poll, and the steady clock.
Network system_network();

}  // namespace quorin::net_probe
