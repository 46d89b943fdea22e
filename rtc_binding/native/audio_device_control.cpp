/*
 * Each function here borrows the factory's audio device controller for one bridged call and hands
 * the result back. with_controller does the borrowing and the null checks, and the functions
 * differ only in the operation they pass to it. Device counts take one more step through counted,
 * which turns a failed enumeration into zero. This layer caches nothing, so each call asks the
 * controller again.
 */
#include "rtc_binding/native/audio_device_control.h"

#include "rtc_glue/src/ffi.h"

namespace quorin::rtc_binding::native::peer_connection_factory {

namespace ffi = rtc_bridge::audio_device_controller::ffi;

namespace {

// Runs one controller operation over the factory's controller, held for the call only.
template <class Operation>
auto with_controller(const PeerConnectionFactory& factory, Operation operation) {
  // A null factory handle throws FatalError here, before anything crosses the bridge. A null
  // controller is caught the same way two lines further down, so an operation receives a real
  // object.
  auto& object = get<rtc_glue::PeerConnectionFactory>(factory.handle, "PeerConnectionFactory");
  // This local keeps the controller handle until the operation has returned. get yields a plain
  // reference into it, which an operation must neither store nor return.
  const auto controller = rtc_bridge::peer_connection_factory::ffi::audio_device_controller(object);
  // The return type is deduced from the operation, so bool, int16_t, std::string and void results
  // all pass through this one helper. Plain auto returns by value, so no reference into the
  // controller escapes.
  return operation(get<rtc_glue::AudioDeviceController>(controller, "AudioDeviceController"));
}

// Lets callers loop from zero to the count without testing for a negative result. For example, -1
// for "recording" logs a warning containing -1 and gives 0, while 0 and 3 come back unchanged. To
// the caller a failure and an empty list look the same; only the log tells them apart.
int16_t counted(int16_t count, std::string_view direction) {
  if (count >= 0) return count;
  log_target().warn("ADM {} device enumeration failed ({})", direction, count);
  return 0;
}

}  // namespace

// A bridged function whose sole argument is the controller can be passed as it is; those with
// further arguments need a lambda. A false result is returned without being logged.
bool init_playout(const PeerConnectionFactory& factory) { return with_controller(factory, ffi::init_playout); }
bool start_playout(const PeerConnectionFactory& factory) { return with_controller(factory, ffi::start_playout); }
bool stop_playout(const PeerConnectionFactory& factory) { return with_controller(factory, ffi::stop_playout); }
bool playout_is_initialized(const PeerConnectionFactory& factory) {
  return with_controller(factory, ffi::playout_is_initialized);
}
bool init_recording(const PeerConnectionFactory& factory) { return with_controller(factory, ffi::init_recording); }
bool start_recording(const PeerConnectionFactory& factory) { return with_controller(factory, ffi::start_recording); }
bool stop_recording(const PeerConnectionFactory& factory) { return with_controller(factory, ffi::stop_recording); }
bool recording_is_initialized(const PeerConnectionFactory& factory) {
  return with_controller(factory, ffi::recording_is_initialized);
}
int16_t playout_devices(const PeerConnectionFactory& factory) {
  return counted(with_controller(factory, ffi::playout_devices), "playout");
}
int16_t recording_devices(const PeerConnectionFactory& factory) {
  return counted(with_controller(factory, ffi::recording_devices), "recording");
}
// The index goes to the controller unchanged and is not compared with playout_devices here.
// Capturing it by reference is fine because with_controller runs the lambda before returning.
std::string playout_device_name(const PeerConnectionFactory& factory, uint16_t index) {
  return with_controller(factory, [&](auto& c) { return ffi::playout_device_name(c, index); });
}
std::string playout_device_guid(const PeerConnectionFactory& factory, uint16_t index) {
  return with_controller(factory, [&](auto& c) { return ffi::playout_device_guid(c, index); });
}
std::string recording_device_name(const PeerConnectionFactory& factory, uint16_t index) {
  return with_controller(factory, [&](auto& c) { return ffi::recording_device_name(c, index); });
}
std::string recording_device_guid(const PeerConnectionFactory& factory, uint16_t index) {
  return with_controller(factory, [&](auto& c) { return ffi::recording_device_guid(c, index); });
}
// The view is copied into an owned string for the call, so the caller's text needs no terminating
// null and must live only until this returns.
bool set_playout_device(const PeerConnectionFactory& factory, std::string_view id) {
  return with_controller(factory, [&](auto& c) { return ffi::set_playout_device(c, std::string(id)); });
}
bool set_recording_device(const PeerConnectionFactory& factory, std::string_view id) {
  return with_controller(factory, [&](auto& c) { return ffi::set_recording_device(c, std::string(id)); });
}
bool builtin_aec_is_available(const PeerConnectionFactory& factory) {
  return with_controller(factory, ffi::builtin_aec_is_available);
}
bool builtin_agc_is_available(const PeerConnectionFactory& factory) {
  return with_controller(factory, ffi::builtin_agc_is_available);
}
bool builtin_ns_is_available(const PeerConnectionFactory& factory) {
  return with_controller(factory, ffi::builtin_ns_is_available);
}
bool enable_builtin_aec(const PeerConnectionFactory& factory, bool enable) {
  return with_controller(factory, [&](auto& c) { return ffi::enable_builtin_aec(c, enable); });
}
bool enable_builtin_agc(const PeerConnectionFactory& factory, bool enable) {
  return with_controller(factory, [&](auto& c) { return ffi::enable_builtin_agc(c, enable); });
}
bool enable_builtin_ns(const PeerConnectionFactory& factory, bool enable) {
  return with_controller(factory, [&](auto& c) { return ffi::enable_builtin_ns(c, enable); });
}
bool acquire_platform_adm(const PeerConnectionFactory& factory) {
  return with_controller(factory, ffi::acquire_platform_adm);
}
void release_platform_adm(const PeerConnectionFactory& factory) { with_controller(factory, ffi::release_platform_adm); }
// The integer is passed on raw, without the clamping that the device counts get, so callers see
// negative values too.
int32_t platform_adm_active(const PeerConnectionFactory& factory) {
  return with_controller(factory, ffi::platform_adm_active);
}
// The lambda returns nothing, so no success or failure is reported for either routing switch.
void set_playout_option(const PeerConnectionFactory& factory, bool enabled) {
  with_controller(factory, [&](auto& c) { ffi::set_playout_option(c, enabled); });
}
void set_recording_option(const PeerConnectionFactory& factory, bool enabled) {
  with_controller(factory, [&](auto& c) { ffi::set_recording_option(c, enabled); });
}

}  // namespace quorin::rtc_binding::native::peer_connection_factory
