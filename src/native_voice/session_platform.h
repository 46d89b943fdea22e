#pragma once
// What a session needs from the machine: the platform-audio facade (which acquires the audio device
// module), the audio runtime's lifetime probe, the connection to the media room and the source of
// endpoint notifications. The program's own lives in platform_adapter.h; tests bring fakes.
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "rtc_binding/audio_path.h"
#include "src/native_voice/audio_facade.h"
#include "src/native_voice/session_room.h"

namespace quorin::native_voice {

// Tells, on a thread of its own, that an endpoint changed (its id) or a default changed (none).
using EndpointListener = std::function<void(std::optional<std::string> id)>;

class EndpointSource {
 public:
  virtual ~EndpointSource() = default;
  virtual bool subscribe(EndpointListener listener) = 0;
  // False when the system refused: the listener may still be called.
  virtual bool unsubscribe() = 0;
};

class SessionPlatform {
 public:
  virtual ~SessionPlatform() = default;
  virtual std::expected<std::shared_ptr<AudioFacade>, std::string> create_facade() = 0;
  virtual std::optional<rtc_binding::ProbeHandle> lifetime_probe() = 0;
  // Runs the room on `executor`.
  virtual boost::asio::awaitable<std::expected<std::shared_ptr<SessionRoom>, std::string>> connect(
      boost::asio::any_io_executor executor, std::string url, std::string token, ConnectOptions options) = 0;
  // None when the machine offers no endpoint notifications.
  virtual std::unique_ptr<EndpointSource> endpoint_source() = 0;
};

}  // namespace quorin::native_voice
