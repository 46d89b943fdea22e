#pragma once
// A loopback HTTP or HTTPS server for the transport's tests: every connection gets one raw answer
// from the handler, so that tests can send answers no well-behaved server would.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

namespace quorin::native_http::testing {

// A CA and a 127.0.0.1 certificate it signs, made once per test binary with the openssl tool.
struct TestCertificates {
  std::filesystem::path dir;
  std::filesystem::path ca() const { return dir / "ca.pem"; }
  std::filesystem::path cert() const { return dir / "server.pem"; }
  std::filesystem::path key() const { return dir / "server.key"; }

  static const TestCertificates& get() {
    static const TestCertificates made = [] {
      TestCertificates c{std::filesystem::temp_directory_path() / ("quorin-http-test-" + std::to_string(::getpid()))};
      std::filesystem::create_directories(c.dir);
      const std::string d = c.dir.string();
      std::ofstream(c.dir / "ext") << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
      const std::string script =
          "cd '" + d +
          "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key"
          " -out ca.pem -days 2 -subj '/CN=test CA' -addext basicConstraints=critical,CA:TRUE 2>/dev/null &&"
          " openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr"
          " -subj /CN=127.0.0.1 2>/dev/null && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key"
          " -CAcreateserial -out server.pem -days 2 -extfile ext 2>/dev/null";
      if (std::system(script.c_str()) != 0) std::abort();
      return c;
    }();
    return made;
  }
};

class LoopbackServer {
 public:
  using Handler = std::function<std::string(const std::string& request)>;

  LoopbackServer(bool tls, Handler handler) : tls_(tls), handler_(std::move(handler)) {
    if (tls_) {
      const auto& c = TestCertificates::get();
      context_.use_certificate_chain_file(c.cert().string());
      context_.use_private_key_file(c.key().string(), boost::asio::ssl::context::pem);
    }
    acceptor_.open(boost::asio::ip::tcp::v4());
    acceptor_.bind({boost::asio::ip::make_address("127.0.0.1"), 0});
    acceptor_.listen();
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackServer() {
    stopping_ = true;
    boost::system::error_code ec;
    // A last connection wakes the accepting thread.
    boost::asio::ip::tcp::socket poke(io_);
    poke.connect(acceptor_.local_endpoint(), ec);
    thread_.join();
    for (auto& t : workers_) t.join();
  }

  std::string origin() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port());
  }
  std::vector<std::string> requests() {
    std::lock_guard lock(lock_);
    return requests_;
  }

 private:
  void serve() {
    for (;;) {
      boost::asio::ip::tcp::socket socket(io_);
      boost::system::error_code ec;
      acceptor_.accept(socket, ec);
      if (stopping_ || ec) return;
      workers_.emplace_back([this, s = std::move(socket)]() mutable { answer(std::move(s)); });
    }
  }

  void answer(boost::asio::ip::tcp::socket socket) {
    boost::system::error_code ec;
    if (!tls_) return exchange(socket);
    boost::asio::ssl::stream<boost::asio::ip::tcp::socket&> stream(socket, context_);
    stream.handshake(boost::asio::ssl::stream_base::server, ec);
    if (ec) return;
    exchange(stream);
    stream.shutdown(ec);
  }

  template <class Stream>
  void exchange(Stream& stream) {
    boost::system::error_code ec;
    boost::asio::streambuf in;
    boost::asio::read_until(stream, in, "\r\n\r\n", ec);
    if (ec) return;
    std::string request(boost::asio::buffers_begin(in.data()), boost::asio::buffers_end(in.data()));
    {
      std::lock_guard lock(lock_);
      requests_.push_back(request);
    }
    boost::asio::write(stream, boost::asio::buffer(handler_(request)), ec);
  }

  bool tls_;
  Handler handler_;
  boost::asio::io_context io_;
  boost::asio::ssl::context context_{boost::asio::ssl::context::tls_server};
  boost::asio::ip::tcp::acceptor acceptor_{io_};
  std::thread thread_;
  std::vector<std::thread> workers_;
  std::atomic<bool> stopping_{false};
  std::mutex lock_;
  std::vector<std::string> requests_;
};

}  // namespace quorin::native_http::testing
