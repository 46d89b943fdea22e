// The bridge between the binding layer and the glue: handle kinds, owned boxes, completions and
// the fallible-call guard. Nothing here includes libwebrtc, so the binding layer compiles without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace quorin::rtc_glue {

class PeerConnectionFactory;
class AudioDeviceController;
class PeerConnection;
class SessionDescription;
class IceCandidate;
class Candidate;
class MediaStream;
class MediaStreamTrack;
class AudioTrack;
class VideoTrack;
class AudioTrackSource;
class VideoTrackSource;
class PacketTrailerHandler;
class FrameCryptor;
class KeyProvider;
class DataPacketCryptor;
class RtpSender;
class RtpReceiver;
class RtpTransceiver;
class DataChannel;
class LogSink;

// Unique handles are deleted by the glue, which alone knows the complete type.
struct SessionDescriptionDeleter {
  void operator()(SessionDescription* description) const noexcept;
};
struct LogSinkDeleter {
  void operator()(LogSink* sink) const noexcept;
};
using UniqueSessionDescription = std::unique_ptr<SessionDescription, SessionDescriptionDeleter>;
using UniqueLogSink = std::unique_ptr<LogSink, LogSinkDeleter>;

// A fallible operation hands back its value or the failure text of the exception it raised.
template <class T>
using Fallible = std::expected<T, std::string>;

// An object of the binding layer owned by the glue: a pointer and the table of operations the
// glue may call on it. The glue releases it exactly once, through the table, when it is done.
template <class Vtable>
class Boxed {
 public:
  Boxed() = default;
  Boxed(void* object, const Vtable* vtable) : object_(object), vtable_(vtable) {}
  Boxed(const Boxed&) = delete;
  Boxed& operator=(const Boxed&) = delete;
  Boxed(Boxed&& other) noexcept : object_(std::exchange(other.object_, nullptr)), vtable_(other.vtable_) {}
  Boxed& operator=(Boxed&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
      vtable_ = other.vtable_;
    }
    return *this;
  }
  ~Boxed() { reset(); }

  explicit operator bool() const { return object_ != nullptr; }
  void* object() const { return object_; }
  const Vtable& vtable() const { return *vtable_; }
  // Gives the object up without releasing it; the caller now owns it.
  void* take() { return std::exchange(object_, nullptr); }
  void reset() {
    if (object_ != nullptr) vtable_->release(std::exchange(object_, nullptr));
  }

 private:
  void* object_ = nullptr;
  const Vtable* vtable_ = nullptr;
};

struct ContextVtable {
  void (*release)(void* object) noexcept;
};
// The binding layer's state of one asynchronous request.
using PeerContext = Boxed<ContextVtable>;
using SenderContext = Boxed<ContextVtable>;

// Text crossing to the binding layer is UTF-8: invalid sequences become U+FFFD.
std::string utf8_lossy(std::string_view bytes);
bool is_utf8(std::string_view bytes);
// The length of the longest valid UTF-8 prefix: the index of the first invalid byte.
size_t utf8_valid_prefix(std::string_view bytes);
// Refuses bytes that are not UTF-8 with std::invalid_argument.
std::string utf8_checked(std::string_view bytes);

// Runs a fallible glue function: any standard exception becomes its message, cut at the first zero
// byte and made valid UTF-8. Nothing else is caught.
template <class F>
auto guarded(F&& glue_function) -> Fallible<decltype(glue_function())> {
  using T = decltype(glue_function());
  try {
    if constexpr (std::is_void_v<T>) {
      glue_function();
      return {};
    } else {
      return glue_function();
    }
  } catch (const std::exception& failure) {
    std::string_view text(failure.what());
    return std::unexpected(utf8_lossy(text.substr(0, text.find('\0'))));
  }
}

}  // namespace quorin::rtc_glue
