#pragma once
// The media-room client's process-wide HTTP transport slot: the few plain requests it makes beside
// its signalling (the connection check, the region list) go through the transport installed here.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

namespace quorin::room {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpAnswer {
  std::uint16_t status = 0;
  HttpHeaders headers;
  std::string body;
};

struct HttpFailure {
  enum class Kind { connection, http_status, other, timeout, closed };
  Kind kind = Kind::other;
  std::string text;          // connection, other
  std::uint16_t status = 0;  // http_status
};

using HttpResult = std::expected<HttpAnswer, HttpFailure>;

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // `post` false is GET. Nothing happens until the result is awaited; dropping it abandons the request.
  virtual boost::asio::awaitable<HttpResult> send_request(bool post, std::string url, HttpHeaders headers,
                                                          std::optional<std::string> body) = 0;
};

// Keeps the first transport ever installed; a later one is dropped without a report.
void install_http_transport(std::shared_ptr<HttpTransport> transport);

// The installed transport; none while nothing is installed.
std::shared_ptr<HttpTransport> current_http_transport();

}  // namespace quorin::room
