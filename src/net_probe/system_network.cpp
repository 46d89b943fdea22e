#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "src/net_probe/network.h"

namespace quorin::net_probe {

namespace {

// The resolver's failures by our names; only a system error carries a code.
NetworkError resolver_error(int status) {
  switch (status) {
    case EAI_SYSTEM:
      return from_errno(errno);
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
      return {ErrorKind::not_found, std::nullopt};
    case EAI_AGAIN:
      return {ErrorKind::timed_out, std::nullopt};
    case EAI_MEMORY:
      return {ErrorKind::out_of_memory, std::nullopt};
    default:
      return {ErrorKind::uncategorized, std::nullopt};
  }
}

std::expected<std::vector<IpAddress>, NetworkError> resolve(std::string_view host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string name(host);
  const std::string service = std::to_string(port);
  if (int status = ::getaddrinfo(name.c_str(), service.c_str(), &hints, &found); status != 0)
    return std::unexpected(resolver_error(status));
  std::vector<IpAddress> addresses;
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    IpAddress address;
    if (entry->ai_family == AF_INET) {
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
      address.family = AF_INET;
      std::memcpy(address.bytes.data(), &v4->sin_addr, 4);
    } else if (entry->ai_family == AF_INET6) {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(entry->ai_addr);
      address.family = AF_INET6;
      std::memcpy(address.bytes.data(), &v6->sin6_addr, 16);
    } else {
      continue;
    }
    addresses.push_back(address);
  }
  ::freeaddrinfo(found);
  return addresses;
}

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::expected<void, NetworkError> connect(const IpAddress& address, std::uint16_t port,
                                          std::chrono::milliseconds limit) {
  Socket socket(::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (socket.fd() < 0) return std::unexpected(from_errno(errno));
  sockaddr_storage target{};
  socklen_t length = 0;
  if (address.family == AF_INET) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&target);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    std::memcpy(&v4->sin_addr, address.bytes.data(), 4);
    length = sizeof(sockaddr_in);
  } else {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&target);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    std::memcpy(&v6->sin6_addr, address.bytes.data(), 16);
    length = sizeof(sockaddr_in6);
  }
  if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&target), length) == 0) return {};
  if (errno != EINPROGRESS) return std::unexpected(from_errno(errno));
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::unexpected(NetworkError{ErrorKind::timed_out, std::nullopt});
    pollfd watch{socket.fd(), POLLOUT, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return std::unexpected(from_errno(errno));
    if (ready == 0) continue;
    int error = 0;
    socklen_t size = sizeof(error);
    if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) return std::unexpected(from_errno(errno));
    if (error != 0) return std::unexpected(from_errno(error));
    return {};
  }
}

}  // namespace

Network system_network() {
  return {.resolve = resolve, .connect = connect, .now = [] { return std::chrono::steady_clock::now(); }};
}

}  // namespace quorin::net_probe
