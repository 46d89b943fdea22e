// Keeps ICE credentials out of the application log: the TURN user names and passwords the
// program configured, and every ice-pwd value, are replaced before a line is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorin::rtc_binding::native {

struct IceServer;

inline constexpr const char* kCredentialRedacted = "[credential redacted]";

void remember_credentials(const std::vector<IceServer>& servers);
// The ice-pwd values of a session description; libwebrtc also logs them without their key
// (candidate dumps), so they are matched by value. The newest 64 are kept.
void remember_ice_passwords(std::string_view sdp);
std::string redact_credentials(std::string line);

}  // namespace quorin::rtc_binding::native
