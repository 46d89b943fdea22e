#include "room/signal_link.h"

#include <openssl/ssl.h>

#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "room/signal_decoder.h"
#include "base/utf8.h"

namespace quorin::room {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;

namespace {

constexpr std::size_t reason_limit = 1024;
constexpr auto close_limit = std::chrono::seconds(2);
constexpr char redacted[] = "[credential redacted]";

auto ec_token(boost::system::error_code& ec) { return asio::redirect_error(asio::use_awaitable, ec); }

template <class Stream>
class WebSocketLink final : public SignalLink {
 public:
  WebSocketLink(websocket::stream<Stream> ws, std::shared_ptr<asio::ssl::context> tls)
      : tls_(std::move(tls)), ws_(std::move(ws)) {}

  asio::awaitable<std::expected<std::string, ReadFailure>> read() override {
    beast::flat_buffer buffer;
    boost::system::error_code ec;
    co_await ws_.async_read(buffer, ec_token(ec));
    if (ec == websocket::error::message_too_big)
      co_return std::unexpected(ReadFailure{"signal message too large", false});
    if (ec == websocket::error::closed) co_return std::unexpected(ReadFailure{"signal link closed by the room"});
    if (ec) co_return std::unexpected(ReadFailure{"signal link lost: " + ec.message()});
    if (!ws_.got_binary()) co_return std::unexpected(ReadFailure{"signal message is not binary", false});
    co_return beast::buffers_to_string(buffer.data());
  }

  asio::awaitable<bool> write(std::string bytes) override {
    boost::system::error_code ec;
    ws_.binary(true);
    co_await ws_.async_write(asio::buffer(bytes), ec_token(ec));
    co_return !ec;
  }

  asio::awaitable<void> close() override {
    if (!aborted_ && ws_.is_open()) {
      beast::get_lowest_layer(ws_).expires_after(close_limit);
      boost::system::error_code ec;
      co_await ws_.async_close(websocket::close_code::normal, ec_token(ec));
    }
    abort();
  }

  void abort() override {
    aborted_ = true;
    boost::system::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

 private:
  std::shared_ptr<asio::ssl::context> tls_;  // none for ws
  websocket::stream<Stream> ws_;
  bool aborted_ = false;
};

// The step now waited on ends when the stop closes the socket.
template <class Stream>
void cut_by_closing(OpeningStop& stop, websocket::stream<Stream>& ws) {
  stop.cut_with([&ws] {
    boost::system::error_code ignored;
    beast::get_lowest_layer(ws).socket().close(ignored);
  });
}

template <class Stream>
asio::awaitable<std::expected<std::unique_ptr<SignalLink>, std::string>> upgrade(
    websocket::stream<Stream> ws, const SignalAddress& address, const std::string& token,
    std::shared_ptr<asio::ssl::context> tls, OpeningStop& stop) {
  cut_by_closing(stop, ws);
  ws.set_option(websocket::stream_base::decorator([&token](websocket::request_type& request) {
    request.set(beast::http::field::authorization, "Bearer " + token);
  }));
  ws.read_message_max(max_signal_message);
  websocket::response_type response;
  boost::system::error_code ec;
  co_await ws.async_handshake(response, address.host_field, address.target, ec_token(ec));
  if (ec == websocket::error::upgrade_declined) {
    co_return std::unexpected("signal connection refused: " + std::to_string(response.result_int()) + " " +
                              refusal_reason(response.body(), token));
  }
  if (ec) co_return std::unexpected("signal connection failed: " + ec.message());
  stop.cut_with(nullptr);
  // The header must not outlive the upgrade: the decorator would keep a copy of the token.
  ws.set_option(websocket::stream_base::decorator([](websocket::request_type&) {}));
  co_return std::make_unique<WebSocketLink<Stream>>(std::move(ws), std::move(tls));
}

}  // namespace

std::string refusal_reason(std::string_view body, std::string_view secret) {
  std::string text(body);
  if (!secret.empty()) {
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + sizeof redacted - 1)) {
      text.replace(at, secret.size(), redacted);
    }
  }
  for (char& c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7f) c = ' ';
  }
  text.resize(utf8::prefix(text, reason_limit).size());
  return text;
}

namespace {

// The lookup's answer, or none when the stop came first.
asio::awaitable<std::expected<Endpoints, std::string>> look_up(const SignalAddress& address, const NameLookup& lookup,
                                                               OpeningStop& stop) {
  using Answer = asio::experimental::concurrent_channel<void(boost::system::error_code, Endpoints)>;
  auto executor = co_await asio::this_coro::executor;
  auto answer = std::make_shared<Answer>(executor, 1);
  lookup(executor, address.host, std::to_string(address.port),
         [answer](Endpoints endpoints) { answer->try_send(boost::system::error_code{}, std::move(endpoints)); });
  stop.cut_with([answer] { answer->cancel(); });
  boost::system::error_code ec;
  auto endpoints = co_await answer->async_receive(ec_token(ec));
  stop.cut_with(nullptr);
  if (ec) co_return std::unexpected("signal connection failed: the host lookup was stopped");
  if (endpoints.empty()) co_return std::unexpected("signal connection failed: the room's host is not found");
  co_return endpoints;
}

asio::awaitable<std::expected<std::unique_ptr<SignalLink>, std::string>> open_until_stopped(
    const SignalAddress& address, const std::string& token, const NameLookup& lookup, OpeningStop& stop) {
  auto executor = co_await asio::this_coro::executor;
  auto endpoints = co_await look_up(address, lookup, stop);
  if (!endpoints) co_return std::unexpected(endpoints.error());
  if (stop.stopped()) co_return std::unexpected("stopped");
  boost::system::error_code ec;

  if (!address.secure) {
    websocket::stream<beast::tcp_stream> ws(executor);
    cut_by_closing(stop, ws);
    co_await beast::get_lowest_layer(ws).async_connect(*endpoints, ec_token(ec));
    stop.cut_with(nullptr);
    if (ec) co_return std::unexpected("signal connection failed: " + ec.message());
    co_return co_await upgrade(std::move(ws), address, token, nullptr, stop);
  }

  auto tls = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
  tls->set_default_verify_paths(ec);
  if (!ec) tls->set_verify_mode(asio::ssl::verify_peer, ec);
  if (ec) co_return std::unexpected("signal connection failed: no certificate store");
  websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws(executor, *tls);
  cut_by_closing(stop, ws);
  co_await beast::get_lowest_layer(ws).async_connect(*endpoints, ec_token(ec));
  if (ec) {
    stop.cut_with(nullptr);
    co_return std::unexpected("signal connection failed: " + ec.message());
  }
  auto& secured = ws.next_layer();
  if (!SSL_set_tlsext_host_name(secured.native_handle(), address.host.c_str())) {
    stop.cut_with(nullptr);
    co_return std::unexpected("signal connection failed: bad host name");
  }
  secured.set_verify_callback(asio::ssl::host_name_verification(address.host));
  co_await secured.async_handshake(asio::ssl::stream_base::client, ec_token(ec));
  stop.cut_with(nullptr);
  if (ec)
    co_return std::unexpected("signal connection failed: the room's certificate is not trusted (" + ec.message() + ")");
  co_return co_await upgrade(std::move(ws), address, token, std::move(tls), stop);
}

}  // namespace

asio::awaitable<std::expected<std::unique_ptr<SignalLink>, std::string>> open_signal_link(
    SignalAddress address, std::string token, std::chrono::steady_clock::time_point deadline, NameLookup lookup,
    std::shared_ptr<OpeningStop> stop) {
  // The deadline is a stop of its own, so that it covers the lookup as well as every later step.
  auto timed_out = std::make_shared<bool>(false);
  asio::steady_timer limit(co_await asio::this_coro::executor, deadline);
  limit.async_wait([stop, timed_out](boost::system::error_code ec) {
    if (ec) return;
    *timed_out = true;
    stop->stop();
  });
  auto opened = co_await open_until_stopped(address, token, lookup, *stop);
  stop->cut_with(nullptr);
  if (!stop->stopped()) co_return opened;
  if (opened) (*opened)->abort();
  co_return std::unexpected(*timed_out ? "signal connection timed out" : "the room is closed");
}

}  // namespace quorin::room
