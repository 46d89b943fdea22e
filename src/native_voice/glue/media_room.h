#pragma once
// Which media rooms native voice may join: the service's five media hosts, or the hosts a
// development or test run names (QUORIN_MEDIA_HOSTS=localhost, or localhost:7443 for a room on
// another port than wss's own) together with the certificate of its local room
// (QUORIN_MEDIA_CA_FILE). One list serves the start's address check, the capabilities'
// `sfu_hosts` and the page leg's certificate check in the shell.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/media_trust.h"

namespace quorin::native_voice_glue {

inline constexpr std::string_view media_hosts_variable = "QUORIN_MEDIA_HOSTS";
inline constexpr std::string_view media_ca_variable = "QUORIN_MEDIA_CA_FILE";

// One setting for both legs: the pages' certificate check in the shell reads the same record.
using shell::MediaRoomSetting;

std::vector<std::string> default_media_hosts();

// The hosts of a comma-separated list, lower-cased, empty names dropped, ":443" taken off; the
// defaults when the value is absent or names none.
MediaRoomSetting media_room_setting(std::optional<std::string_view> hosts, std::optional<std::string_view> ca_file);
MediaRoomSetting media_room_setting_from_environment();

// Lets the room connections trust the named certificate (the process's TLS trust file). Called
// once at start-up, before any thread makes a TLS connection.
void trust_media_room_certificate(const MediaRoomSetting& setting);

}  // namespace quorin::native_voice_glue
