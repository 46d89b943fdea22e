#pragma once
// The room client's platform-audio facade over the factory's audio device module: the device lists
// of each flow and their selection, the module's own processing and the streams' state. Each
// facade holds the platform device; the module lets it go when the last holder does.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "rtc_binding/peer_connection_factory.h"

namespace quorin::room {

enum class Flow { recording, playout };

struct AudioDevice {
  std::uint16_t index = 0;
  std::string name;
  std::string id;
};

struct AudioFailure {
  enum class Kind { init_failed, not_found, operation };
  Kind kind = Kind::operation;
  // For an operation: "stop", "initialise" or "start", or the processor that refused.
  std::string step;
  Flow flow = Flow::recording;
};

// "initialisation failed", "device not found", "stop of recording failed", ...
std::string display(const AudioFailure& failure);

struct BuiltinProcessing {
  bool echo_cancellation = false;
  bool noise_suppression = false;
  bool gain_control = false;
};

class PlatformAudio {
 public:
  static std::expected<std::shared_ptr<PlatformAudio>, AudioFailure> create(rtc_binding::PeerConnectionFactory factory);
  ~PlatformAudio();
  PlatformAudio(const PlatformAudio&) = delete;
  PlatformAudio& operator=(const PlatformAudio&) = delete;

  std::uint16_t device_count(Flow flow) const;
  // None past the list's end.
  std::optional<AudioDevice> device(Flow flow, std::uint16_t index) const;
  // Selects the flow's device of this id; one the flow does not list is not found.
  std::expected<void, AudioFailure> select(Flow flow, std::string_view id);
  // The same while the stream is not initialised; else stop, select, initialise and start it.
  std::expected<void, AudioFailure> select_restarting(Flow flow, std::string_view id);
  bool initialized(Flow flow) const;

  // What the module can do itself, and switching those it can.
  BuiltinProcessing builtin() const;
  std::expected<void, AudioFailure> set_builtin(BuiltinProcessing wanted);

  std::expected<void, AudioFailure> start_recording();
  std::expected<void, AudioFailure> stop_recording();

  const rtc_binding::PeerConnectionFactory& factory() const { return factory_; }

  explicit PlatformAudio(rtc_binding::PeerConnectionFactory factory) : factory_(std::move(factory)) {}

 private:
  rtc_binding::PeerConnectionFactory factory_;
};

}  // namespace quorin::room
