#include "platform/shell/qt/held_messages.h"

#include <atomic>
#include <string>
#include <utility>

namespace quorin::shell::qt {

namespace {

// Keys never repeat in the process, so a late fetch of a page that went can meet no message of
// the page after it.
std::uint64_t next_key() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

}  // namespace

std::expected<std::uint64_t, RoadAnswer> HeldMessages::hold(Bytes message) {
  std::lock_guard lock(mutex_);
  if (closed_) return std::unexpected(RoadAnswer(false));
  if (message.size() > limit_ - bytes_) return std::unexpected(RoadAnswer::refused(std::string(kChannelFull)));
  const auto key = next_key();
  bytes_ += message.size();
  messages_.emplace(key, std::move(message));
  return key;
}

std::optional<Bytes> HeldMessages::take(std::uint64_t key) {
  std::lock_guard lock(mutex_);
  auto found = messages_.find(key);
  if (found == messages_.end()) return std::nullopt;
  Bytes message = std::move(found->second);
  messages_.erase(found);
  bytes_ -= message.size();
  return message;
}

void HeldMessages::close() {
  std::map<std::uint64_t, Bytes> freed;
  std::lock_guard lock(mutex_);
  closed_ = true;
  freed.swap(messages_);
  bytes_ = 0;
}

std::size_t HeldMessages::held_bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

}  // namespace quorin::shell::qt
