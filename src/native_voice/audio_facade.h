#pragma once
// The room client's platform-audio facade as the session uses it, with the room's own device,
// flow and failure records: the program's is the room's `PlatformAudio` itself, tests bring fakes.
// Beside it the system's default endpoint of a flow, which the facade does not know.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "room/platform_audio.h"

namespace quorin::native_voice {

using room::Flow;

class AudioFacade {
 public:
  virtual ~AudioFacade() = default;
  virtual std::uint16_t device_count(Flow flow) = 0;
  // None past the list's end.
  virtual std::optional<room::AudioDevice> device(Flow flow, std::uint16_t index) = 0;
  // The system's default endpoint of the flow; none when unknown.
  virtual std::optional<std::string> default_device_id(Flow flow) = 0;
  virtual std::expected<void, room::AudioFailure> select(Flow flow, std::string_view id) = 0;
  // A plain select while the stream is not initialised; else stop, select, initialise and start it.
  virtual std::expected<void, room::AudioFailure> select_restarting(Flow flow, std::string_view id) = 0;
  virtual bool initialized(Flow flow) = 0;
  virtual room::BuiltinProcessing builtin() = 0;
  virtual std::expected<void, room::AudioFailure> set_builtin(room::BuiltinProcessing wanted) = 0;
  virtual std::expected<void, room::AudioFailure> start_recording() = 0;
  virtual std::expected<void, room::AudioFailure> stop_recording() = 0;
};

}  // namespace quorin::native_voice
