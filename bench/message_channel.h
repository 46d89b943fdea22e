// Framed messages between two processes over one end each of a stream socket pair: a kind and a
// text, each message sent whole. A benchmark's two sides of a call signal through it.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace bench_channel {

struct Message {
  std::string kind;
  std::string text;
};

class Channel {
 public:
  explicit Channel(int fd) : fd_(fd) {}
  ~Channel() { close(fd_); }
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  bool send(const std::string& kind, const std::string& text = {}) {
    const std::string body = kind + '\n' + text;
    const uint32_t size = uint32_t(body.size());
    return write_all(&size, sizeof size) && write_all(body.data(), body.size());
  }

  // The next message if one begins within `wait`; none when the other side has gone.
  std::optional<Message> receive(std::chrono::milliseconds wait) {
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, int(wait.count())) != 1) return std::nullopt;
    uint32_t size = 0;
    if (!read_all(&size, sizeof size)) return std::nullopt;
    std::string body(size, '\0');
    if (!read_all(body.data(), size)) return std::nullopt;
    const size_t split = body.find('\n');
    return Message{body.substr(0, split), body.substr(split + 1)};
  }

  // The text of the next message, which must be of `kind`.
  std::optional<std::string> receive_kind(const std::string& kind, std::chrono::milliseconds wait) {
    auto message = receive(wait);
    if (!message || message->kind != kind) return std::nullopt;
    return std::move(message->text);
  }

 private:
  bool write_all(const void* data, size_t size) {
    for (auto* at = static_cast<const char*>(data); size > 0;) {
      const ssize_t written = ::send(fd_, at, size, MSG_NOSIGNAL);
      if (written <= 0) return false;
      at += written;
      size -= size_t(written);
    }
    return true;
  }
  bool read_all(void* data, size_t size) {
    for (auto* at = static_cast<char*>(data); size > 0;) {
      const ssize_t got = ::read(fd_, at, size);
      if (got <= 0) return false;
      at += got;
      size -= size_t(got);
    }
    return true;
  }

  int fd_;
};

}  // namespace bench_channel
