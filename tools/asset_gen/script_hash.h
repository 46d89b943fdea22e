#pragma once
// The policy source expression that admits a script: "'sha256-" + Base64(SHA-256) + "'".
#include <span>
#include <string>
#include <string_view>

namespace quorin::asset_gen {

std::string script_hash(std::span<const unsigned char> bytes);
std::string script_hash(std::string_view text);

}  // namespace quorin::asset_gen
