#pragma once
// One HTTPS GET with a limit on the whole request, the body handed over chunk by chunk, and an
// interrupt that ends a waiting step at once from any thread. Certificates are checked against the
// system's store (and, where given, extra anchors) with the host name.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/shell/updater/clock.h"

namespace quorin::updater {

struct Failure {
  std::string text;
  std::optional<unsigned> status;  // the HTTP status of a refused request
};

// The certificates a request trusts: the system's store and, where given, extra anchors (PEM; only
// tests name any). Made once and shared, since reading the system's store is not free.
class Trust;
std::expected<std::shared_ptr<Trust>, std::string> make_trust(const std::string& extra_anchors);

struct GetRequest {
  std::string url;
  std::string accept;
  Duration limit;  // from the start until the last byte of the body
  std::shared_ptr<Trust> trust;
  bool loopback_http = false;  // plain http allowed to 127.0.0.1, [::1] and localhost
};

bool is_loopback_host(std::string_view host);

struct GetHooks {
  // Before every step; false ends the request as cancelled. The wake-up ends the step then waiting.
  std::function<bool(std::function<void()> wake)> drive;
  // Each piece of the body as it arrives, with the length the response announced.
  std::function<void(std::span<const std::uint8_t> chunk, std::optional<std::uint64_t> announced)> on_chunk;
};

inline constexpr std::string_view kCancelledText = "request cancelled";

// Succeeds once the whole body has come with a status in 200-299; any other status is a failure
// "<address>: Download request failed with status: N" carrying N.
std::expected<void, Failure> https_get(const GetRequest& request, Clock& clock, const GetHooks& hooks);

}  // namespace quorin::updater
