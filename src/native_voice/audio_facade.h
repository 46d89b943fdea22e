#pragma once
// The room client's platform-audio facade over the audio device module, as the session uses it:
// device lists and selection per flow, the module's own processing, the recording state.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace quorin::native_voice {

enum class Flow { recording, playout };

struct FacadeDevice {
  std::uint64_t index = 0;
  std::string id;
  std::string name;
};

class AudioFacade {
 public:
  virtual ~AudioFacade() = default;
  virtual std::uint64_t device_count(Flow flow) = 0;
  virtual std::optional<FacadeDevice> device_at(Flow flow, std::uint64_t index) = 0;
  // The system's default endpoint of the flow; none when unknown.
  virtual std::optional<std::string> default_device_id(Flow flow) = 0;
  virtual std::expected<void, std::string> select(Flow flow, const std::string& id) = 0;
  // Stops the stream, selects, initialises and starts it again (a plain select when not running).
  virtual std::expected<void, std::string> select_with_restart(Flow flow, const std::string& id) = 0;
  virtual bool builtin_aec() = 0;
  virtual bool builtin_ns() = 0;
  virtual bool builtin_agc() = 0;
  virtual std::expected<void, std::string> configure_processing(bool aec, bool ns, bool agc) = 0;
  virtual bool recording_initialized() = 0;
  virtual bool recording() = 0;
  virtual std::expected<void, std::string> start_recording() = 0;
  virtual std::expected<void, std::string> stop_recording() = 0;
};

}  // namespace quorin::native_voice
