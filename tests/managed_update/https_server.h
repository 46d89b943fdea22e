#pragma once
// A local HTTPS (or plain HTTP) server for the updater's tests and bench: routes by path, each
// answered with what the test asks for, faults included (any status, a false or missing length,
// a body cut short, a body that comes piece by piece only as the test lets it, or never).
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include "tests/native_http/loopback_server.h"

namespace quorin::updater::testing {

struct Route {
  unsigned status = 200;
  std::string body;
  // The Content-Length sent; none: the body's own size. An empty text sends no length at all.
  std::optional<std::string> announced;
  std::size_t pieces = 1;                // the body goes out in this many pieces
  bool gated = false;                    // each piece waits for release()
  std::optional<std::size_t> cut_after;  // the connection closes after this many body bytes
};

class HttpsServer {
 public:
  explicit HttpsServer(bool tls = true) : tls_(tls) {
    if (tls_) {
      const auto& files = native_http::testing::TestCertificates::get();
      context_.use_certificate_chain_file(files.cert().string());
      context_.use_private_key_file(files.key().string(), boost::asio::ssl::context::pem);
    }
    acceptor_.open(boost::asio::ip::tcp::v4());
    acceptor_.set_option(boost::asio::socket_base::reuse_address(true));
    acceptor_.bind({boost::asio::ip::make_address("127.0.0.1"), 0});
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    accepting_ = std::thread([this] { accept_loop(); });
  }

  ~HttpsServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    boost::system::error_code ignored;
    boost::asio::ip::tcp::socket wake(io_);
    wake.connect({boost::asio::ip::make_address("127.0.0.1"), port_}, ignored);
    accepting_.join();
    for (auto& connection : connections_) connection.join();
  }

  static std::string ca_pem() {
    std::ifstream file(native_http::testing::TestCertificates::get().ca());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::string url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
  }

  void route(const std::string& path, Route route) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
  }

  // Lets `pieces` more gated pieces go out, on any connection.
  void release(std::size_t pieces = 1) {
    {
      std::lock_guard lock(mutex_);
      released_ += pieces;
    }
    changed_.notify_all();
  }

  std::size_t requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto found = counts_.find(path);
    return found == counts_.end() ? 0 : found->second;
  }

  // Waits (up to 20 s) until `path` has been asked `count` times.
  bool wait_requests(const std::string& path, std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return counts_[path] >= count; });
  }

  std::size_t connections() const {
    std::lock_guard lock(mutex_);
    return accepted_;
  }

 private:
  void accept_loop() {
    for (;;) {
      boost::asio::ip::tcp::socket socket(io_);
      boost::system::error_code failed;
      acceptor_.accept(socket, failed);
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      if (failed) continue;
      ++accepted_;
      connections_.emplace_back([this, s = std::move(socket)]() mutable { serve(std::move(s)); });
    }
  }

  template <class Stream>
  void answer(Stream& stream) {
    boost::system::error_code failed;
    boost::asio::streambuf head;
    boost::asio::read_until(stream, head, "\r\n\r\n", failed);
    if (failed) return;
    std::string first_line;
    std::istream lines(&head);
    std::getline(lines, first_line);
    const auto from = first_line.find(' ') + 1;
    const std::string path = first_line.substr(from, first_line.find(' ', from) - from);
    Route route;
    {
      std::lock_guard lock(mutex_);
      ++counts_[path];
      auto found = routes_.find(path);
      route = found == routes_.end() ? Route{404, "no such route"} : found->second;
    }
    changed_.notify_all();
    std::string header = "HTTP/1.1 " + std::to_string(route.status) + " X\r\nConnection: close\r\n";
    const std::string length = route.announced.value_or(std::to_string(route.body.size()));
    if (!length.empty()) header += "Content-Length: " + length + "\r\n";
    header += "\r\n";
    boost::asio::write(stream, boost::asio::buffer(header), failed);
    const std::size_t limit = std::min(route.body.size(), route.cut_after.value_or(route.body.size()));
    const std::size_t piece = std::max<std::size_t>(1, (route.body.size() + route.pieces - 1) / route.pieces);
    for (std::size_t at = 0; at < limit && !failed; at += piece) {
      if (route.gated && !take_release()) return;
      boost::asio::write(stream, boost::asio::buffer(route.body.data() + at, std::min(piece, limit - at)), failed);
    }
  }

  bool take_release() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || released_ > 0; });
    if (stopping_) return false;
    --released_;
    return true;
  }

  void serve(boost::asio::ip::tcp::socket socket) {
    boost::system::error_code ignored;
    if (!tls_) {
      answer(socket);
      socket.shutdown(boost::asio::socket_base::shutdown_both, ignored);
      return;
    }
    boost::asio::ssl::stream<boost::asio::ip::tcp::socket> stream(std::move(socket), context_);
    if (stream.handshake(boost::asio::ssl::stream_base::server, ignored)) return;
    answer(stream);
    stream.lowest_layer().shutdown(boost::asio::socket_base::shutdown_both, ignored);
  }

  bool tls_;
  boost::asio::io_context io_;
  boost::asio::ssl::context context_{boost::asio::ssl::context::tls_server};
  boost::asio::ip::tcp::acceptor acceptor_{io_};
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::size_t released_ = 0;
  std::size_t accepted_ = 0;
  std::map<std::string, Route> routes_;
  std::map<std::string, std::size_t> counts_;
  std::thread accepting_;
  std::vector<std::thread> connections_;
};

}  // namespace quorin::updater::testing
