#pragma once
// The WebSocket the signal messages travel over, plain (ws) or over TLS (wss) with the server's
// certificate checked against the system's trust store (OpenSSL's default paths, SSL_CERT_FILE
// included) and its host name.
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "room/name_lookup.h"
#include "room/signal_address.h"

namespace quorin::room {

struct ReadFailure {
  std::string text;
  // The link broke, so the room may be reached again; else the room sent what we refuse.
  bool lost = true;
};

// Reads, writes and the close run on the executor the link was opened on, one read and one write
// at a time.
class SignalLink {
 public:
  virtual ~SignalLink() = default;
  // The next whole binary message, or why the link ended.
  virtual boost::asio::awaitable<std::expected<std::string, ReadFailure>> read() = 0;
  virtual boost::asio::awaitable<bool> write(std::string bytes) = 0;
  // The closing handshake, then the socket; `abort` first makes it immediate.
  virtual boost::asio::awaitable<void> close() = 0;
  // Ends the socket now: every pending read and write fails.
  virtual void abort() = 0;
};

// Ends a link's opening early, for the room's close: the step it waits on fails at once, and so
// does every later one. Used on the executor the link is opened on.
class OpeningStop {
 public:
  void stop() {
    stopped_ = true;
    if (auto cut = std::exchange(cut_, nullptr)) cut();
  }
  bool stopped() const { return stopped_; }
  // How the step now waited on is cut short; none between steps.
  void cut_with(std::function<void()> cut) { cut_ = std::move(cut); }

 private:
  bool stopped_ = false;
  std::function<void()> cut_;
};

// Looks the host up, connects, secures and upgrades by `deadline`, or until `stop`. The token goes
// in the Authorization header only; a refusal's text names the status and the server's short
// reason with the token replaced.
boost::asio::awaitable<std::expected<std::unique_ptr<SignalLink>, std::string>> open_signal_link(
    SignalAddress address, std::string token, std::chrono::steady_clock::time_point deadline, NameLookup lookup,
    std::shared_ptr<OpeningStop> stop);

// The server's reason as shown in an error text: at most 1024 bytes, printable, without `secret`.
std::string refusal_reason(std::string_view body, std::string_view secret);

}  // namespace quorin::room
