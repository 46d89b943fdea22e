#include "platform/shell/page_channel.h"

#include <mutex>
#include <utility>

namespace quorin::shell {

enum class ChannelState { open, closed, page_gone };

struct PageChannel::State {
  State(std::uint32_t channel, ChannelRoad to_page) : id(channel), road(std::move(to_page)) {}
  // The page forgets a channel that nobody can push into any more.
  ~State() {
    if (phase == ChannelState::open) road(id, std::nullopt);
  }

  std::uint32_t id;
  ChannelRoad road;
  // Held across the road, so that pushes from several threads reach the page in the order they
  // were made.
  mutable std::mutex mutex;
  ChannelState phase = ChannelState::open;
};

PageChannel::PageChannel(std::uint32_t id, ChannelRoad road) {
  if (road) state_ = std::make_shared<State>(id, std::move(road));
}

std::uint32_t PageChannel::id() const { return state_ ? state_->id : 0; }

std::expected<void, std::string> PageChannel::push(Json record) const { return send(std::move(record)); }

std::expected<void, std::string> PageChannel::push(Bytes data) const { return send(std::move(data)); }

std::expected<void, std::string> PageChannel::send(ChannelMessage message) const {
  if (!state_) return std::unexpected(std::string(kChannelPageGone));
  std::lock_guard lock(state_->mutex);
  if (state_->phase == ChannelState::closed) return std::unexpected(std::string(kChannelClosed));
  if (state_->phase == ChannelState::open) {
    auto answer = state_->road(state_->id, std::move(message));
    if (answer.refusal) return std::unexpected(std::move(*answer.refusal));
    if (!answer.page_gone) return {};
  }
  state_->phase = ChannelState::page_gone;
  return std::unexpected(std::string(kChannelPageGone));
}

void PageChannel::close() const {
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  if (state_->phase != ChannelState::open) return;
  state_->phase = ChannelState::closed;
  state_->road(state_->id, std::nullopt);
}

bool PageChannel::open() const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  return state_->phase == ChannelState::open;
}

}  // namespace quorin::shell
