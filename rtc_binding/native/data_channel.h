// Data channels: state, messages and buffered-amount changes reach installed handlers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "rtc_binding/native/core.h"

namespace quorin::rtc_binding::native {

enum class DataState : uint8_t { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };
std::string_view debug_text(DataState state);

// The span owns nothing. Code that keeps a message longer than the bytes behind it live must copy
// them.
struct DataBuffer {
  std::span<const uint8_t> data;
  bool binary = false;
};

struct DataChannelError {
  enum class Kind : uint8_t { Utf8, Send };
  Kind kind = Kind::Send;
  // For Utf8: the index of the first byte that is not valid UTF-8.
  size_t invalid_at = 0;
};
std::string display(const DataChannelError& error);

struct DataChannelInit {
  bool ordered = true;
  // WebRTC accepts at most one of the two retransmit limits. With neither set, a lost message is
  // resent until it arrives.
  std::optional<int32_t> max_retransmit_time;
  std::optional<int32_t> max_retransmits;
  std::string protocol;
  bool negotiated = false;
  // The default of -1 means no id has been chosen. With negotiated set, both peers have to agree
  // on a real one, since nothing is announced in band.
  int32_t id = -1;
};

struct DataChannelObserverState {
  HandlerSlot<DataState> state_change;
  HandlerSlot<const DataBuffer&> message;
  HandlerSlot<uint64_t> buffered_amount_change;
};

// Copies are cheap and share both members, so a handler installed through one copy serves them
// all. That is also why the on_ functions can take a const channel: they change the shared
// observer state, not this struct.
struct DataChannel {
  std::shared_ptr<DataChannelObserverState> observer;
  std::shared_ptr<rtc_glue::DataChannel> handle;
};

namespace data_channel {
DataChannel register_observer(std::shared_ptr<rtc_glue::DataChannel> handle);
int32_t id(const DataChannel& channel);
std::string label(const DataChannel& channel);
DataState state(const DataChannel& channel);
std::expected<void, DataChannelError> send(const DataChannel& channel, std::span<const uint8_t> data, bool binary);
void on_state_change(const DataChannel& channel, std::function<void(DataState)> handler);
void on_message(const DataChannel& channel, std::function<void(const DataBuffer&)> handler);
void on_buffered_amount_change(const DataChannel& channel, std::function<void(uint64_t)> handler);
}  // namespace data_channel

namespace data_channel_init {
rtc_glue::DataChannelInit to_glue(DataChannelInit init);
}

std::string debug(const DataChannel& channel);

}  // namespace quorin::rtc_binding::native
