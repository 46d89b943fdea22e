// Keeps ICE credentials out of the application log: the TURN user names and passwords the
// program configured, and every ice-pwd value, are replaced before a line is written.
#pragma once

#include <string>
#include <vector>

namespace rtc_binding::native {

struct IceServer;

inline constexpr const char* kCredentialRedacted = "[credential redacted]";

void remember_credentials(const std::vector<IceServer>& servers);
std::string redact_credentials(std::string line);

}  // namespace rtc_binding::native
