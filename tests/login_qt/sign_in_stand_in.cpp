#include "tests/login_qt/sign_in_stand_in.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace quorin::testing {

namespace {

// The page reports every step back to this server; it calls the shell only through what the
// shell's interface script and the adapter give it, as the real sign-in page does.
constexpr std::string_view page = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>Вход</title></head>
<body><p>sign-in stand-in</p>
<script>
window.report = (what) => fetch('/report?' + encodeURIComponent(JSON.stringify(what)), { cache: 'no-store' });
window.outcome = (work) => Promise.resolve().then(work).then(
  (value) => ({ ok: true, value: value === undefined ? null : value }),
  (error) => ({ ok: false, error: String((error && error.message) || error) }));
window.step = (name, work) => outcome(work).then((result) => report(Object.assign({ step: name }, result)));
step('loaded', () => ({ trip: typeof window.__QUOVAL_LOGIN_TRIP__, frozen: Object.isFrozen(window.__QUORIN_INTERNALS__) }));
step('ui-ready', () => window.__QUORIN_INTERNALS__.emit('ui-ready'));
</script></body></html>
)html";

std::string decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i] == '+' ? ' ' : text[i]);
    }
  }
  return out;
}

void send_all(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

SignInStandIn::SignInStandIn() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0)
    throw std::runtime_error("bind");
  socklen_t size = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

SignInStandIn::~SignInStandIn() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  thread_.join();
  ::close(listener_);
}

std::vector<nlohmann::json> SignInStandIn::reports() const {
  std::lock_guard lock(mutex_);
  return reports_;
}

std::optional<nlohmann::json> SignInStandIn::report_of(const std::string& step) const {
  std::lock_guard lock(mutex_);
  for (const auto& report : reports_) {
    if (report.value("step", "") == step) return report;
  }
  return std::nullopt;
}

void SignInStandIn::serve() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 50) <= 0) continue;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    answer(client);
    ::close(client);
  }
}

void SignInStandIn::answer(int client) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    pollfd readable{client, POLLIN, 0};
    if (::poll(&readable, 1, 2000) <= 0) return;
    ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  auto line_end = request.find("\r\n");
  auto first = request.substr(0, line_end);
  auto path_start = first.find(' ') + 1;
  auto path = first.substr(path_start, first.rfind(' ') - path_start);
  if (path.starts_with("/report?")) {
    auto report = nlohmann::json::parse(decode(path.substr(8)), nullptr, false);
    {
      std::lock_guard lock(mutex_);
      reports_.push_back(std::move(report));
    }
    send_all(client, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    return;
  }
  if (path == "/" || path.starts_with("/?")) {
    std::string body(page);
    send_all(client,
             "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
             "Content-Length: " +
                 std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    return;
  }
  send_all(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

}  // namespace quorin::testing
