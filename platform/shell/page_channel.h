#pragma once
// A channel the page handed in with a call: native code pushes records or binary data into it for
// the life of the request, from any thread, and the page receives them in the order of the pushes.
// Copies share one channel; the last copy to go ends it, as close() does.
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/shell/types.h"

namespace quorin::shell {

// One push: a JSON record, or binary data (an ArrayBuffer on the page).
using ChannelMessage = std::variant<Json, Bytes>;

inline constexpr std::string_view kChannelClosed = "канал закрыт";
inline constexpr std::string_view kChannelPageGone = "страницы канала больше нет";
// The page has not fetched what its channels sent before, and the shell holds no more for it.
inline constexpr std::string_view kChannelFull = "канал переполнен: страница не забрала прежние сообщения";

// What a road did with one message. From a bool, as most roads answer: sent, or the page is gone.
struct RoadAnswer {
  RoadAnswer(bool sent) : page_gone(!sent) {}  // NOLINT(google-explicit-constructor)
  static RoadAnswer refused(std::string why) {
    RoadAnswer answer(true);
    answer.refusal = std::move(why);
    return answer;
  }

  bool page_gone = false;
  std::optional<std::string> refusal;  // this message was not sent; the channel stays open
};

// The shell's road from a channel to the page it was made for, safe from any thread. No message
// tells the page that the channel ended.
using ChannelRoad = std::function<RoadAnswer(std::uint32_t id, std::optional<ChannelMessage> message)>;

// One document of a window, from its load to the next load or the window's end. A road made for
// it carries nothing once it has ended, so a reloaded page never hears its predecessor's channels.
class PageLife {
 public:
  bool alive() const { return alive_.load(); }
  void end() { alive_.store(false); }

 private:
  std::atomic<bool> alive_{true};
};

class PageChannel {
 public:
  PageChannel() = default;  // toward no page: every push is refused
  PageChannel(std::uint32_t id, ChannelRoad road);

  std::uint32_t id() const;
  // Refused with kChannelClosed after close(), with kChannelPageGone once the page has gone (the
  // message is dropped and the channel stays shut), or with the road's refusal of this message alone.
  std::expected<void, std::string> push(Json record) const;
  std::expected<void, std::string> push(Bytes data) const;
  void close() const;
  bool open() const;

 private:
  struct State;
  std::expected<void, std::string> send(ChannelMessage message) const;

  std::shared_ptr<State> state_;
};

}  // namespace quorin::shell
