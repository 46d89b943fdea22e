#include "src/native_http/transport.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include <boost/asio/connect.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include "base/once_cell.h"
#include "src/native_http/limits.h"
#include "src/native_http/redaction.h"
#include "src/native_http/request.h"

namespace quorin::native_http {
namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;

// A slot of the limiter, taken without waiting and given back however the request ends.
class Slot {
 public:
  explicit Slot(NativeHttpTransport& t) : counter_(t.free_slots_) {
    int free = counter_.load();
    while (free > 0 && !counter_.compare_exchange_weak(free, free - 1)) {
    }
    held_ = free > 0;
  }
  ~Slot() {
    if (held_) counter_.fetch_add(1);
  }
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
  bool held() const { return held_; }

 private:
  std::atomic<int>& counter_;
  bool held_ = false;
};

namespace {

constexpr std::size_t success_body_limit = 2097152;
constexpr std::size_t error_body_limit = 17408;
constexpr std::size_t chunk_size = 16384;

room::HttpFailure other(std::string text) { return {.kind = room::HttpFailure::Kind::other, .text = std::move(text)}; }
room::HttpFailure connection_failed() { return {.kind = room::HttpFailure::Kind::connection, .text = request_failed}; }

bool printable(std::string_view value) {
  return std::ranges::all_of(value, [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b == '\t' || (b >= 0x20 && b <= 0x7e);
  });
}

std::string target_of(const config::Url& url) { return url.path + (url.query ? "?" + *url.query : ""); }

std::string host_field(const config::Url& url) { return *url.host + (url.port ? ":" + std::to_string(*url.port) : ""); }

template <class Stream>
asio::awaitable<room::HttpResult> exchange(Stream& stream, const AdmittedRequest& request) {
  http::request<http::string_body> out{request.post ? http::verb::post : http::verb::get, target_of(request.url), 11};
  out.set(http::field::host, host_field(request.url));
  for (const auto& h : request.headers) out.insert(h.name, h.value);
  if (request.body) {
    out.body() = *request.body;
    out.prepare_payload();
  }

  boost::system::error_code ec;
  co_await http::async_write(stream, out, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return std::unexpected(connection_failed());

  boost::beast::flat_buffer buffer;
  http::response_parser<http::buffer_body> parser;
  parser.header_limit(1024 * 1024);
  parser.body_limit(boost::none);
  co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return std::unexpected(connection_failed());

  const auto status = static_cast<std::uint16_t>(parser.get().result_int());
  if (status >= 300 && status <= 399) {
    co_return std::unexpected(room::HttpFailure{.kind = room::HttpFailure::Kind::http_status, .status = status});
  }
  const bool success = status >= 200 && status <= 299;

  room::HttpAnswer answer{.status = status};
  std::size_t fields = 0;
  std::size_t total = 0;
  for (const auto& field : parser.get()) {
    const auto name = field.name_string();
    const auto value = field.value();
    total += name.size() + value.size();
    if (++fields > max_header_fields || name.size() > max_header_name || value.size() > max_header_value ||
        total > max_header_bytes) {
      if (success) co_return std::unexpected(other(budget_exceeded));
      co_return room::HttpAnswer{.status = status, .body = metadata_omitted};
    }
    if (!printable(value)) continue;
    std::string lower(name);
    std::ranges::transform(lower, lower.begin(), ascii_lower);
    answer.headers.emplace_back(std::move(lower), std::string(value));
  }

  const std::size_t limit = success ? success_body_limit : error_body_limit;
  if (auto announced = parser.content_length(); announced && *announced > limit) {
    if (success) co_return std::unexpected(other(budget_exceeded));
    answer.body = error_body_omitted;
    co_return answer;
  }

  std::string body;
  body.reserve(limit);
  std::array<char, chunk_size> chunk;
  while (!parser.is_done() && body.size() < limit) {
    const std::size_t room_left = limit - body.size();
    // On success one byte past the room is asked for, so that a body over the limit shows itself.
    const std::size_t ask = std::min(chunk.size(), success ? room_left + 1 : room_left);
    parser.get().body().data = chunk.data();
    parser.get().body().size = ask;
    co_await http::async_read_some(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
    if (ec == http::error::need_buffer) ec = {};
    if (ec) {
      if (success) co_return std::unexpected(other(body_failed));
      answer.body = error_body_unavailable;
      co_return answer;
    }
    const std::size_t got = ask - parser.get().body().size;
    if (success && got > room_left) co_return std::unexpected(other(budget_exceeded));
    body.append(chunk.data(), std::min(got, room_left));
  }
  answer.body = success ? std::move(body) : redact_error_body(body, request.credentials);
  co_return answer;
}

}  // namespace

std::optional<std::shared_ptr<NativeHttpTransport>> NativeHttpTransport::create() {
  boost::system::error_code ec;
  asio::ssl::context tls(asio::ssl::context::tls_client);
  tls.set_default_verify_paths(ec);
  if (ec) return std::nullopt;
  tls.set_verify_mode(asio::ssl::verify_peer, ec);
  if (ec) return std::nullopt;
  return std::make_shared<NativeHttpTransport>(std::move(tls));
}

asio::awaitable<room::HttpResult> NativeHttpTransport::send_request(bool post, std::string url,
                                                                    room::HttpHeaders headers,
                                                                    std::optional<std::string> body) {
  return send(shared_from_this(), post, std::move(url), std::move(headers), std::move(body));
}

asio::awaitable<room::HttpResult> NativeHttpTransport::send(std::shared_ptr<NativeHttpTransport> self, bool post,
                                                            std::string url, room::HttpHeaders headers,
                                                            std::optional<std::string> body) {
  Slot slot(*self);
  if (!slot.held()) co_return std::unexpected(other(budget_exceeded));
  auto request = admit({.post = post, .url = std::move(url), .headers = std::move(headers), .body = std::move(body)});
  if (!request) co_return std::unexpected(other(budget_exceeded));

  auto executor = co_await asio::this_coro::executor;
  boost::system::error_code ec;
  tcp::resolver resolver(executor);
  const std::string host = *request->url.host;
  const std::string bare = host.starts_with('[') ? host.substr(1, host.size() - 2) : host;
  const auto port = request->url.port.value_or(request->url.scheme == "https" ? 443 : 80);
  auto endpoints =
      co_await resolver.async_resolve(bare, std::to_string(port), asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return std::unexpected(connection_failed());

  if (request->url.scheme == "http") {
    boost::beast::tcp_stream stream(executor);
    co_await stream.async_connect(endpoints, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return std::unexpected(connection_failed());
    co_return co_await exchange(stream, *request);
  }
  asio::ssl::stream<boost::beast::tcp_stream> stream(executor, self->tls_);
  co_await boost::beast::get_lowest_layer(stream).async_connect(endpoints,
                                                                asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return std::unexpected(connection_failed());
  if (!SSL_set_tlsext_host_name(stream.native_handle(), bare.c_str())) co_return std::unexpected(connection_failed());
  stream.set_verify_callback(asio::ssl::host_name_verification(bare));
  co_await stream.async_handshake(asio::ssl::stream_base::client, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return std::unexpected(connection_failed());
  co_return co_await exchange(stream, *request);
}

std::optional<std::string> ensure_registry() {
  static OnceCell<std::optional<std::string>> outcome;
  return outcome.get([]() -> std::optional<std::string> {
    auto transport = NativeHttpTransport::create();
    if (!transport) return "native SDK HTTP initialization failed";
    room::install_http_transport(*transport);
    auto current = room::current_http_transport();
    if (!current) return "native SDK HTTP registry unavailable";
    if (current != *transport) return "native SDK HTTP registry already owned";
    return std::nullopt;
  });
}

}  // namespace quorin::native_http
