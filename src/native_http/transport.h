#pragma once
// The program's transport for the media-room client's HTTP slot: at most two requests in flight,
// fixed byte limits both ways, no redirects followed, and a refusing answer's body handed back as
// a short text with the request's credentials replaced.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/ssl/context.hpp>

#include "room/http_transport.h"

namespace quorin::native_http {

inline constexpr char request_failed[] = "native SDK HTTP request failed";
inline constexpr char body_failed[] = "native SDK HTTP body failed";
inline constexpr char metadata_omitted[] = "native SDK error metadata omitted by budget";
inline constexpr char error_body_omitted[] = "native SDK error body omitted by budget";
inline constexpr char error_body_unavailable[] = "native SDK error body unavailable";

class NativeHttpTransport final : public room::HttpTransport, public std::enable_shared_from_this<NativeHttpTransport> {
 public:
  // TLS trusts the system's certificate store (OpenSSL's default paths, SSL_CERT_FILE included).
  static std::optional<std::shared_ptr<NativeHttpTransport>> create();

  // The request keeps the transport alive until it ends.
  boost::asio::awaitable<room::HttpResult> send_request(bool post, std::string url, room::HttpHeaders headers,
                                                        std::optional<std::string> body) override;

  explicit NativeHttpTransport(boost::asio::ssl::context tls) : tls_(std::move(tls)) {}

 private:
  friend class Slot;
  static boost::asio::awaitable<room::HttpResult> send(std::shared_ptr<NativeHttpTransport> self, bool post,
                                                       std::string url, room::HttpHeaders headers,
                                                       std::optional<std::string> body);
  boost::asio::ssl::context tls_;
  std::atomic<int> free_slots_{2};
};

// Installs one transport in the media-room client's slot, once per process: success, or one of
// "native SDK HTTP initialization failed", "native SDK HTTP registry already owned",
// "native SDK HTTP registry unavailable"; the outcome of the first call is kept for every later one.
std::optional<std::string> ensure_registry();

}  // namespace quorin::native_http
