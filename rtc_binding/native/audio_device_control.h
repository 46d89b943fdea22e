// The factory's audio device module: device lists and selection by id, playout and recording,
// the platform's built-in effects, holding the platform device and the two routing switches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rtc_binding/native/peer_connection_factory.h"

namespace quorin::rtc_binding::native::peer_connection_factory {

bool init_playout(const PeerConnectionFactory& factory);
bool start_playout(const PeerConnectionFactory& factory);
bool stop_playout(const PeerConnectionFactory& factory);
bool playout_is_initialized(const PeerConnectionFactory& factory);
bool init_recording(const PeerConnectionFactory& factory);
bool start_recording(const PeerConnectionFactory& factory);
bool stop_recording(const PeerConnectionFactory& factory);
bool recording_is_initialized(const PeerConnectionFactory& factory);
// A failed enumeration is logged and reads as no devices.
int16_t playout_devices(const PeerConnectionFactory& factory);
int16_t recording_devices(const PeerConnectionFactory& factory);
std::string playout_device_name(const PeerConnectionFactory& factory, uint16_t index);
std::string playout_device_guid(const PeerConnectionFactory& factory, uint16_t index);
std::string recording_device_name(const PeerConnectionFactory& factory, uint16_t index);
std::string recording_device_guid(const PeerConnectionFactory& factory, uint16_t index);
// By the device's id, never its name; an empty id takes the first device.
bool set_playout_device(const PeerConnectionFactory& factory, std::string_view id);
bool set_recording_device(const PeerConnectionFactory& factory, std::string_view id);
bool builtin_aec_is_available(const PeerConnectionFactory& factory);
bool builtin_agc_is_available(const PeerConnectionFactory& factory);
bool builtin_ns_is_available(const PeerConnectionFactory& factory);
bool enable_builtin_aec(const PeerConnectionFactory& factory, bool enable);
bool enable_builtin_agc(const PeerConnectionFactory& factory, bool enable);
bool enable_builtin_ns(const PeerConnectionFactory& factory, bool enable);
bool acquire_platform_adm(const PeerConnectionFactory& factory);
void release_platform_adm(const PeerConnectionFactory& factory);
int32_t platform_adm_active(const PeerConnectionFactory& factory);
void set_playout_option(const PeerConnectionFactory& factory, bool enabled);
void set_recording_option(const PeerConnectionFactory& factory, bool enabled);

}  // namespace quorin::rtc_binding::native::peer_connection_factory
