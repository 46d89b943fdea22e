#include "room/signal_address.h"

#include "config/url.h"

namespace quorin::room {

namespace {
// The protocol version the join speaks; the room answers in the same version.
constexpr int protocol_version = 16;
}  // namespace

std::expected<SignalAddress, std::string> signal_address(std::string_view url, const JoinParameters& join) {
  auto parsed = config::parse_url(url);
  if (!parsed) return std::unexpected("room address is not a valid URL");
  if (parsed->scheme != "ws" && parsed->scheme != "wss") return std::unexpected("room address must be ws or wss");
  if (!parsed->host || parsed->host->empty()) return std::unexpected("room address has no host");
  if (!parsed->username.empty() || !parsed->password.empty()) {
    return std::unexpected("room address must not carry user info");
  }
  if (parsed->query || parsed->fragment) return std::unexpected("room address must not carry a query or fragment");

  SignalAddress address;
  address.secure = parsed->scheme == "wss";
  const std::string& host = *parsed->host;
  address.host = host.starts_with('[') ? host.substr(1, host.size() - 2) : host;
  address.port = parsed->port.value_or(address.secure ? 443 : 80);
  address.host_field = host + (parsed->port ? ":" + std::to_string(*parsed->port) : "");
  std::string path = parsed->path;
  while (path.ends_with('/')) path.pop_back();
  address.target = path + "/rtc?protocol=" + std::to_string(protocol_version) +
                   "&sdk=cpp&auto_subscribe=" + (join.auto_subscribe ? "1" : "0") +
                   "&adaptive_stream=" + (join.adaptive_stream ? "1" : "0");
  return address;
}

}  // namespace quorin::room
