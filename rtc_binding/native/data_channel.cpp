/*
 * Connects a glue data channel to replaceable handlers and wraps its queries and sends.
 * register_observer creates one observer state shared by the returned DataChannel and the glue's
 * observer, so handlers set through on_state_change, on_message and on_buffered_amount_change are
 * found by later events. Events go through the table below, which keeps exceptions out of the
 * glue.
 */
#include "rtc_binding/native/data_channel.h"

#include "rtc_glue/src/ffi.h"

namespace quorin::rtc_binding::native {

namespace ffi = rtc_bridge::data_channel::ffi;

// The state is used directly as an index, so the names must stay in enumerator order. States read
// from the glue have already been limited to 0 through 3 by enum_from_glue.
std::string_view debug_text(DataState state) {
  static constexpr std::string_view names[] = {"Connecting", "Open", "Closing", "Closed"};
  return names[static_cast<size_t>(state)];
}

std::string display(const DataChannelError& error) {
  return error.kind == DataChannelError::Kind::Utf8 ? "only utf8 strings can be sent"
                                                    : "failed to send data, dc not open? send buffer is full ?";
}

namespace {

using ObserverHolder = std::shared_ptr<DataChannelObserverState>;

// Here self points to a heap-allocated shared_ptr, not to the state itself; the last entry deletes
// that holder and so drops the glue's share. Handlers run with their slot's non-recursive mutex
// held, so a handler must not replace itself on the same channel.
const rtc_glue::DataChannelObserverVtable observer_vtable{
    [](void* self, int32_t state) noexcept {
      guard_callback("data channel state handler", [&] {
        (*static_cast<ObserverHolder*>(self))->state_change.deliver([&](auto& handler) {
          // The conversion happens only when a handler is installed. An unknown state then throws
          // FatalError, which guard_callback logs, and the handler is not called.
          handler(enum_from_glue<DataState>(state, 4, "data channel state"));
        });
      });
    },
    [](void* self, const uint8_t* data, size_t size, bool binary) noexcept {
      guard_callback("data channel message handler", [&] {
        (*static_cast<ObserverHolder*>(self))->message.deliver([&](auto& handler) {
          // The span views the glue's bytes without copying, so a handler must copy whatever it
          // needs after it returns.
          handler(DataBuffer{std::span<const uint8_t>(data, size), binary});
        });
      });
    },
    [](void* self, uint64_t sent_data_size) noexcept {
      guard_callback("data channel buffered amount handler", [&] {
        (*static_cast<ObserverHolder*>(self))->buffered_amount_change.deliver([&](auto& handler) {
          handler(sent_data_size);
        });
      });
    },
    [](void* self) noexcept { delete static_cast<ObserverHolder*>(self); },
};

rtc_glue::DataChannel& glue(const DataChannel& channel) {
  return get<rtc_glue::DataChannel>(channel.handle, "DataChannel");
}

}  // namespace

namespace data_channel {

// The slots start empty, so events that arrive before a handler is installed are dropped, not kept
// for later.
DataChannel register_observer(std::shared_ptr<rtc_glue::DataChannel> handle) {
  auto observer = std::make_shared<DataChannelObserverState>();
  // The null check comes before registration, so a null handle throws without creating a holder.
  auto& object = get<rtc_glue::DataChannel>(handle, "DataChannel");
  ffi::register_observer(object, rtc_glue::DataChannelObserverWrapper(new ObserverHolder(observer), &observer_vtable));
  return DataChannel{std::move(observer), std::move(handle)};
}

int32_t id(const DataChannel& channel) { return ffi::id(glue(channel)); }
std::string label(const DataChannel& channel) { return ffi::label(glue(channel)); }
DataState state(const DataChannel& channel) {
  return enum_from_glue<DataState>(ffi::state(glue(channel)), 4, "data channel state");
}

std::expected<void, DataChannelError> send(const DataChannel& channel, std::span<const uint8_t> data, bool binary) {
  // Text is checked before it reaches the glue, and the error carries the length of the valid
  // prefix: "ab" followed by the byte 0xFF is refused with 2. Empty text passes, and binary data
  // skips the check.
  if (!binary) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (const size_t valid = rtc_glue::utf8_valid_prefix(text); valid != text.size()) {
      return std::unexpected(DataChannelError{DataChannelError::Kind::Utf8, valid});
    }
  }
  // A refusal by the glue carries no position, so the second field is 0.
  if (!ffi::send(glue(channel), data.data(), data.size(), binary)) {
    return std::unexpected(DataChannelError{DataChannelError::Kind::Send, 0});
  }
  return {};
}

// Setting a handler waits for a running one of the same event to finish, and an empty function
// clears the slot. The channel can be const because the slots sit behind the shared observer
// pointer.
void on_state_change(const DataChannel& channel, std::function<void(DataState)> handler) {
  channel.observer->state_change.set(std::move(handler));
}
void on_message(const DataChannel& channel, std::function<void(const DataBuffer&)> handler) {
  channel.observer->message.set(std::move(handler));
}
void on_buffered_amount_change(const DataChannel& channel, std::function<void(uint64_t)> handler) {
  channel.observer->buffered_amount_change.set(std::move(handler));
}

}  // namespace data_channel

// Each optional becomes a flag and a value, since 0 is itself a legal setting: max_retransmits of
// 0 gives true and 0, while an unset one gives false and 0.
rtc_glue::DataChannelInit data_channel_init::to_glue(DataChannelInit init) {
  rtc_glue::DataChannelInit glue;
  glue.ordered = init.ordered;
  glue.has_max_retransmit_time = init.max_retransmit_time.has_value();
  glue.max_retransmit_time = init.max_retransmit_time.value_or(0);
  glue.has_max_retransmits = init.max_retransmits.has_value();
  glue.max_retransmits = init.max_retransmits.value_or(0);
  glue.protocol = std::move(init.protocol);
  glue.negotiated = init.negotiated;
  glue.id = init.id;
  return glue;
}

// Makes three separate bridged calls, so the state may change between them, and a null handle
// throws instead of being printed.
std::string debug(const DataChannel& channel) {
  return "DataChannel { id: " + std::to_string(data_channel::id(channel)) + ", label: \"" +
         data_channel::label(channel) + "\", state: " + std::string(debug_text(data_channel::state(channel))) + " }";
}

}  // namespace quorin::rtc_binding::native
