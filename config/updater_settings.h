#pragma once
// The updater plug-in's settings: where it looks for update manifests and the key that signs the
// packages.
#include <string_view>

#include "base/json.h"

namespace quorin::config {

// Text form of the minisign public key of the release signing key (Ed25519). The secret half
// stays with the release signing and is never part of the source tree.
inline constexpr std::string_view updater_public_key_text =
    "untrusted comment: minisign public key: B3F0B556EE58DD7E\n"
    "RWR+3VjuVrXws99k2Ydbe77W/s4mZt6jdCtV1A5uKa+7b1V2SpEsKhFR\n";

// {"endpoints": [two manifest addresses], "pubkey": base64 of the key text}.
nlohmann::ordered_json updater_settings();

}  // namespace quorin::config
