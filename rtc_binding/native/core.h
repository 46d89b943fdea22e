// Binding core: handles and their null check, the error records, MediaType, the rule for
// enumerations that arrive as integers, handler slots and the completion pattern.
#pragma once

#include <any>
#include <cstdint>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include <spdlog/spdlog.h>

#include "rtc_glue/src/bridge.h"
#include "rtc_glue/src/records.h"

namespace quorin::rtc_binding::native {

// A broken invariant (null handle, value outside its table, context of the wrong kind). It is
// caught at the edge of the thread that met it, never inside libwebrtc's.
class FatalError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};
[[noreturn]] void fatal(std::string message);

// Obtains the glue object of a handle; a null handle is fatal and names the handle type.
template <class T, class Handle>
T& get(const Handle& handle, std::string_view type_name) {
  if (!handle) fatal("null " + std::string(type_name) + " handle");
  return *handle;
}

enum class RtcErrorType : uint8_t { Internal = 0, InvalidSdp = 1, InvalidState = 2 };
std::string_view debug_text(RtcErrorType type);

struct RtcError {
  RtcErrorType error_type = RtcErrorType::Internal;
  std::string message;
};
std::string display(const RtcError& error);
std::string debug(const RtcError& error);

struct SdpParseError {
  std::string line;
  std::string description;
};
std::string display(const SdpParseError& error);
std::string debug(const SdpParseError& error);

enum class MediaType : uint8_t { Audio = 0, Video = 1 };

namespace rtc_error {
RtcError from_glue(rtc_glue::RtcError error);
// Reads the text form a failing glue operation raised.
rtc_glue::RtcError rtc_error_from_glue(std::string_view text);
// Both steps: the failure text of a fallible bridged call as the layer's error.
RtcError from_failure_text(std::string_view text);
}  // namespace rtc_error

// Maps a glue integer onto a dense enumeration table; anything else is "unknown <Name>".
template <class Enum>
Enum enum_from_glue(int32_t value, int32_t table_length, std::string_view name) {
  if (value < 0 || value >= table_length) fatal("unknown " + std::string(name));
  return static_cast<Enum>(value);
}

// The log target of the layer and of libwebrtc's forwarded lines.
spdlog::logger& log_target();

// The context box of an asynchronous peer-connection request: one value of any type.
struct PeerContextValue {
  std::any value;
};
rtc_glue::PeerContext make_peer_context(std::any value);
// Takes the value back out of a context box; a value of another kind is fatal.
template <class T>
T take_context(rtc_glue::PeerContext context) {
  std::unique_ptr<PeerContextValue> owned(static_cast<PeerContextValue*>(context.take()));
  T* value = owned ? std::any_cast<T>(&owned->value) : nullptr;
  if (value == nullptr) fatal("completion context of the wrong kind");
  return std::move(*value);
}

// The awaited result of an asynchronous operation. A channel that closes without a value (the
// glue dropped the context unanswered) resolves to Internal "<operation> cancelled".
template <class T>
class Pending {
 public:
  using Result = std::expected<T, RtcError>;
  Pending(std::future<Result> future, std::string operation)
      : future_(std::move(future)), operation_(std::move(operation)) {}
  // `presence` lives as long as this receiving end: its sender sees a dropped waiter as expired.
  Pending(std::future<Result> future, std::string operation, std::shared_ptr<const void> presence)
      : future_(std::move(future)), operation_(std::move(operation)), presence_(std::move(presence)) {}

  Result get() {
    try {
      return future_.get();
    } catch (const std::future_error&) {
      return std::unexpected(RtcError{RtcErrorType::Internal, operation_ + " cancelled"});
    }
  }
  template <class Rep, class Period>
  bool ready_within(std::chrono::duration<Rep, Period> timeout) const {
    return future_.wait_for(timeout) == std::future_status::ready;
  }

 private:
  std::future<Result> future_;
  std::string operation_;
  std::shared_ptr<const void> presence_;
};

template <class T>
using Sender = std::shared_ptr<std::promise<std::expected<T, RtcError>>>;

// One event's handler: installing replaces and releases the previous one under the lock; an event
// runs its handler with the lock held; an empty slot drops the event unexamined.
template <class... Args>
class HandlerSlot {
 public:
  using Handler = std::function<void(Args...)>;
  void set(Handler handler) {
    std::lock_guard lock(lock_);
    handler_ = std::move(handler);
  }
  template <class Deliver>
  void deliver(Deliver&& deliver_to) {
    std::lock_guard lock(lock_);
    if (handler_) deliver_to(handler_);
  }

 private:
  std::mutex lock_;
  Handler handler_;
};

// Runs a binding-side callback so that no failure unwinds into the glue.
template <class F>
void guard_callback(const char* what, F&& body) noexcept {
  try {
    body();
  } catch (const std::exception& failure) {
    log_target().error("[rtc] {} failed: {}", what, failure.what());
  } catch (...) {
    log_target().error("[rtc] {} failed", what);
  }
}

}  // namespace quorin::rtc_binding::native
