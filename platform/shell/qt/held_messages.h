#pragma once
// Binary channel messages of one page, waiting on the shell's side until the page fetches each by
// its key through the own scheme: a message is taken once, and all go when the page does. A page
// that fetches nothing fills no memory: past the limit pushes are refused, older messages kept.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <optional>

#include "platform/shell/page_channel.h"

namespace quorin::shell::qt {

// The path under the own origin where the page fetches a held message, followed by its key.
inline constexpr std::string_view kHeldMessagePath = "/__channel__/";

class HeldMessages {
 public:
  // Above what a capture keeps unacknowledged at its largest: six 3840 × 2160 BGRA frames.
  static constexpr std::size_t kDefaultLimit = 256u << 20;

  explicit HeldMessages(std::size_t limit = kDefaultLimit) : limit_(limit) {}

  // The key of the held message; refused with kChannelFull past the limit, page gone once closed.
  std::expected<std::uint64_t, RoadAnswer> hold(Bytes message);
  std::optional<Bytes> take(std::uint64_t key);
  // The page has gone: everything held is freed and nothing more is taken.
  void close();
  std::size_t held_bytes() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::uint64_t, Bytes> messages_;
  std::size_t bytes_ = 0;
  std::size_t limit_;
  bool closed_ = false;
};

}  // namespace quorin::shell::qt
