#include "room/platform_audio.h"

namespace quorin::room {

namespace adm = rtc_binding::peer_connection_factory;

namespace {

using Failure = std::unexpected<AudioFailure>;

Failure failed(Flow flow, AudioFailure::Kind kind, std::string step = {}) {
  return Failure(AudioFailure{kind, std::move(step), flow});
}

bool initialize(const rtc_binding::PeerConnectionFactory& f, Flow flow) {
  return flow == Flow::recording ? adm::init_recording(f) : adm::init_playout(f);
}
bool start(const rtc_binding::PeerConnectionFactory& f, Flow flow) {
  return flow == Flow::recording ? adm::start_recording(f) : adm::start_playout(f);
}
bool stop(const rtc_binding::PeerConnectionFactory& f, Flow flow) {
  return flow == Flow::recording ? adm::stop_recording(f) : adm::stop_playout(f);
}

}  // namespace

std::string display(const AudioFailure& failure) {
  switch (failure.kind) {
    case AudioFailure::Kind::init_failed:
      return "initialisation failed";
    case AudioFailure::Kind::not_found:
      return "device not found";
    case AudioFailure::Kind::operation:
      break;
  }
  return failure.step + " of " + (failure.flow == Flow::recording ? "recording" : "playout") + " failed";
}

std::expected<std::shared_ptr<PlatformAudio>, AudioFailure> PlatformAudio::create(
    rtc_binding::PeerConnectionFactory factory) {
  if (!adm::acquire_platform_adm(factory)) return failed(Flow::recording, AudioFailure::Kind::init_failed);
  return std::make_shared<PlatformAudio>(std::move(factory));
}

PlatformAudio::~PlatformAudio() { adm::release_platform_adm(factory_); }

std::uint16_t PlatformAudio::device_count(Flow flow) const {
  const auto n = flow == Flow::recording ? adm::recording_devices(factory_) : adm::playout_devices(factory_);
  return static_cast<std::uint16_t>(std::max<std::int16_t>(n, 0));
}

std::optional<AudioDevice> PlatformAudio::device(Flow flow, std::uint16_t index) const {
  if (index >= device_count(flow)) return std::nullopt;
  if (flow == Flow::recording) {
    return AudioDevice{index, adm::recording_device_name(factory_, index), adm::recording_device_guid(factory_, index)};
  }
  return AudioDevice{index, adm::playout_device_name(factory_, index), adm::playout_device_guid(factory_, index)};
}

std::expected<void, AudioFailure> PlatformAudio::select(Flow flow, std::string_view id) {
  bool listed = false;
  for (std::uint16_t i = 0, n = device_count(flow); i < n && !listed; ++i) listed = device(flow, i)->id == id;
  const bool selected = listed && (flow == Flow::recording ? adm::set_recording_device(factory_, id)
                                                           : adm::set_playout_device(factory_, id));
  if (!selected) return failed(flow, AudioFailure::Kind::not_found);
  return {};
}

std::expected<void, AudioFailure> PlatformAudio::select_restarting(Flow flow, std::string_view id) {
  if (!initialized(flow)) return select(flow, id);
  if (!stop(factory_, flow)) return failed(flow, AudioFailure::Kind::operation, "stop");
  if (auto selected = select(flow, id); !selected) return selected;
  if (!initialize(factory_, flow)) return failed(flow, AudioFailure::Kind::operation, "initialise");
  if (!start(factory_, flow)) return failed(flow, AudioFailure::Kind::operation, "start");
  return {};
}

bool PlatformAudio::initialized(Flow flow) const {
  return flow == Flow::recording ? adm::recording_is_initialized(factory_) : adm::playout_is_initialized(factory_);
}

BuiltinProcessing PlatformAudio::builtin() const {
  return {adm::builtin_aec_is_available(factory_), adm::builtin_ns_is_available(factory_),
          adm::builtin_agc_is_available(factory_)};
}

std::expected<void, AudioFailure> PlatformAudio::set_builtin(BuiltinProcessing wanted) {
  // A processor the module lacks is left to the software one.
  const auto can = builtin();
  if (can.echo_cancellation && !adm::enable_builtin_aec(factory_, wanted.echo_cancellation)) {
    return failed(Flow::recording, AudioFailure::Kind::operation, "echo cancellation");
  }
  if (can.noise_suppression && !adm::enable_builtin_ns(factory_, wanted.noise_suppression)) {
    return failed(Flow::recording, AudioFailure::Kind::operation, "noise suppression");
  }
  if (can.gain_control && !adm::enable_builtin_agc(factory_, wanted.gain_control)) {
    return failed(Flow::recording, AudioFailure::Kind::operation, "gain control");
  }
  return {};
}

std::expected<void, AudioFailure> PlatformAudio::start_recording() {
  if (!adm::recording_is_initialized(factory_) && !adm::init_recording(factory_)) {
    return failed(Flow::recording, AudioFailure::Kind::operation, "initialise");
  }
  if (!adm::start_recording(factory_)) return failed(Flow::recording, AudioFailure::Kind::operation, "start");
  return {};
}

std::expected<void, AudioFailure> PlatformAudio::stop_recording() {
  if (!adm::stop_recording(factory_)) return failed(Flow::recording, AudioFailure::Kind::operation, "stop");
  return {};
}

}  // namespace quorin::room
