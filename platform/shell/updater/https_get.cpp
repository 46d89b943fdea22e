#include "platform/shell/updater/https_get.h"

#include <atomic>
#include <memory>
#include <mutex>

#include <sys/socket.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <openssl/ssl.h>

#include "config/url.h"

namespace quorin::updater {

class Trust {
 public:
  boost::asio::ssl::context context{boost::asio::ssl::context::tls_client};
};

std::expected<std::shared_ptr<Trust>, std::string> make_trust(const std::string& extra_anchors) {
  auto trust = std::make_shared<Trust>();
  boost::system::error_code ec;
  trust->context.set_default_verify_paths(ec);
  if (ec) return std::unexpected("system certificate store: " + ec.message());
  if (!extra_anchors.empty()) {
    trust->context.add_certificate_authority(boost::asio::buffer(extra_anchors), ec);
    if (ec) return std::unexpected("extra trust anchors: " + ec.message());
  }
  trust->context.set_verify_mode(boost::asio::ssl::verify_peer);
  return trust;
}

namespace {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using Stream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

constexpr std::size_t kChunk = 65'536;

enum class Stop { none, cancelled, timed_out };

// What another thread may do to the running request: stop it, once, while it still runs. A waiting
// asynchronous step is closed on its own thread; the body's blocking reads end when the socket is
// shut down under them (the socket stays open until end(), so the descriptor is never another's).
struct Interrupt {
  std::mutex mutex;
  asio::io_context* io = nullptr;
  std::function<void()> close;
  int socket = -1;
  std::atomic<Stop> stop{Stop::none};

  void fire(Stop why) {
    std::lock_guard lock(mutex);
    Stop none = Stop::none;
    stop.compare_exchange_strong(none, why);
    if (io) asio::post(*io, close);
    if (socket >= 0) ::shutdown(socket, SHUT_RDWR);
  }
  void end() {
    std::lock_guard lock(mutex);
    io = nullptr;
    socket = -1;
  }
};

Failure stopped(Stop why, const std::string& host) {
  if (why == Stop::cancelled) return {std::string(kCancelledText), std::nullopt};
  return {"request to " + host + " timed out", std::nullopt};
}

class Get {
 public:
  Get(const GetRequest& request, const config::Url& url, const GetHooks& hooks)
      : request_(request), url_(url), hooks_(hooks), resolver_(io_) {}

  std::expected<void, Failure> run(Clock& clock) {
    interrupt_ = std::make_shared<Interrupt>();
    {
      std::lock_guard lock(interrupt_->mutex);
      interrupt_->io = &io_;
      interrupt_->close = [this] {
        resolver_.cancel();
        if (stream_ || plain_) lowest().close();
      };
    }
    auto deadline = clock.alarm(clock.now() + request_.limit, [i = interrupt_] { i->fire(Stop::timed_out); });
    auto outcome = steps();
    deadline.reset();
    interrupt_->end();
    return outcome;
  }

 private:
  const std::string& host() const { return *url_.host; }
  // The resolver takes an IPv6 host without its brackets.
  std::string bare_host() const {
    const auto& h = host();
    return h.size() > 2 && h.front() == '[' ? h.substr(1, h.size() - 2) : h;
  }

  // Asks whether to go on, handing over the wake-up; the stop, when the request ends here.
  std::optional<Failure> drive_on() {
    if (!hooks_.drive([i = interrupt_] { i->fire(Stop::cancelled); })) interrupt_->fire(Stop::cancelled);
    if (Stop why = interrupt_->stop.load(); why != Stop::none) return stopped(why, host());
    return std::nullopt;
  }

  // Drives one asynchronous step on this thread until it ends or the request is stopped.
  template <class Start>
  std::expected<boost::system::error_code, Failure> wait(Start start) {
    if (auto ended = drive_on()) return std::unexpected(*ended);
    boost::system::error_code failure;
    bool done = false;
    start([&](boost::system::error_code ec, auto&&...) {
      failure = ec;
      done = true;
    });
    io_.restart();
    while (!done && interrupt_->stop.load() == Stop::none && io_.run_one() > 0) {
    }
    if (Stop why = interrupt_->stop.load(); why != Stop::none) return std::unexpected(stopped(why, host()));
    return failure;
  }

  template <class Start>
  std::expected<void, Failure> step(const char* what, Start start) {
    auto ended = wait(std::move(start));
    if (!ended) return std::unexpected(ended.error());
    if (*ended) return std::unexpected(Failure{std::string(what) + " " + host() + ": " + ended->message(), {}});
    return {};
  }

  boost::beast::tcp_stream& lowest() { return stream_ ? boost::beast::get_lowest_layer(*stream_) : *plain_; }

  std::expected<void, Failure> steps() {
    const bool tls = url_.scheme == "https";
    if (tls) {
      stream_.emplace(io_, request_.trust->context);
      stream_->set_verify_callback(ssl::host_name_verification(host()));
      if (!SSL_set_tlsext_host_name(stream_->native_handle(), host().c_str()))
        return std::unexpected(Failure{"TLS name " + host(), {}});
    } else {
      plain_.emplace(io_);
    }

    const std::string port = std::to_string(url_.port.value_or(tls ? 443 : 80));
    tcp::resolver::results_type endpoints;
    auto resolved = step("resolve", [&](auto done) {
      resolver_.async_resolve(bare_host(), port, [&endpoints, done](boost::system::error_code ec, auto found) mutable {
        endpoints = std::move(found);
        done(ec);
      });
    });
    if (!resolved) return resolved;
    if (auto c = step("connect", [&](auto done) { asio::async_connect(lowest().socket(), endpoints, done); }); !c)
      return c;
    {
      std::lock_guard lock(interrupt_->mutex);
      interrupt_->socket = lowest().socket().native_handle();
    }
    if (!tls) return exchange(*plain_, port);
    if (auto h = step("TLS with", [&](auto done) { stream_->async_handshake(ssl::stream_base::client, done); }); !h)
      return h;
    return exchange(*stream_, port);
  }

  template <class AnyStream>
  std::expected<void, Failure> exchange(AnyStream& stream, const std::string& port) {
    std::string target = url_.path.empty() ? "/" : url_.path;
    if (url_.query) target += "?" + *url_.query;
    http::request<http::empty_body> get{http::verb::get, target, 11};
    get.set(http::field::host, url_.port ? host() + ":" + port : host());
    get.set(http::field::accept, request_.accept);
    get.set(http::field::user_agent, "quorin-updater");
    get.set(http::field::connection, "close");
    if (auto w = step("send to", [&](auto done) { http::async_write(stream, get, done); }); !w) return w;

    http::response_parser<http::buffer_body> parser;
    parser.body_limit(boost::none);
    if (auto r = step("answer of", [&](auto done) { http::async_read_header(stream, buffer_, parser, done); }); !r)
      return r;
    const unsigned status = parser.get().result_int();
    if (status < 200 || status > 299)
      return std::unexpected(
          Failure{request_.url + ": Download request failed with status: " + std::to_string(status), status});
    const std::optional<std::uint64_t> announced =
        parser.content_length() ? std::optional<std::uint64_t>(*parser.content_length()) : std::nullopt;

    std::vector<std::uint8_t> piece(kChunk);
    while (!parser.is_done()) {
      parser.get().body().data = piece.data();
      parser.get().body().size = piece.size();
      // The body is read in blocking steps: a waiting step per piece costs the download half its speed.
      if (auto ended = drive_on()) return std::unexpected(*ended);
      boost::system::error_code read;
      http::read_some(stream, buffer_, parser, read);
      if (Stop why = interrupt_->stop.load(); why != Stop::none) return std::unexpected(stopped(why, host()));
      // A full piece is the parser asking for room, not a failure.
      if (read && read != http::error::need_buffer)
        return std::unexpected(Failure{"body of " + host() + ": " + read.message(), {}});
      const std::size_t got = piece.size() - parser.get().body().size;
      if (got > 0) hooks_.on_chunk(std::span<const std::uint8_t>(piece.data(), got), announced);
    }
    return {};
  }

  const GetRequest& request_;
  const config::Url& url_;
  const GetHooks& hooks_;
  asio::io_context io_;
  tcp::resolver resolver_;
  std::optional<Stream> stream_;
  std::optional<boost::beast::tcp_stream> plain_;
  boost::beast::flat_buffer buffer_;
  std::shared_ptr<Interrupt> interrupt_;
};

}  // namespace

bool is_loopback_host(std::string_view host) { return host == "127.0.0.1" || host == "[::1]" || host == "localhost"; }

std::expected<void, Failure> https_get(const GetRequest& request, Clock& clock, const GetHooks& hooks) {
  auto url = config::parse_url(request.url);
  if (!url || !url->host || url->host->empty()) return std::unexpected(Failure{"not an address: " + request.url, {}});
  const bool plain_allowed = request.loopback_http && url->scheme == "http" && is_loopback_host(*url->host);
  if (url->scheme != "https" && !plain_allowed)
    return std::unexpected(Failure{"only https addresses are fetched: " + request.url, {}});
  if (!request.trust) return std::unexpected(Failure{"no trust anchors", {}});
  if (!url->username.empty() || !url->password.empty())
    return std::unexpected(Failure{"an address with credentials is not fetched", {}});
  try {
    Get get(request, *url, hooks);
    return get.run(clock);
  } catch (const std::exception& error) {
    return std::unexpected(Failure{std::string("request failed: ") + error.what(), {}});
  }
}

}  // namespace quorin::updater
