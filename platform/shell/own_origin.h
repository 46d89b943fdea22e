#pragma once
// The shell's own origin, where it serves the embedded web client: "quorin://localhost".
#include <string>
#include <string_view>

namespace quorin::shell {

inline constexpr std::string_view own_scheme = "quorin";
inline constexpr std::string_view own_host = "localhost";

// True when the address is on the own origin: "quorin://localhost" followed by nothing, "/", "?"
// or "#" (no port, no user, no other host).
bool is_own_origin(std::string_view url);

// An asset path ("index.html", "/offline.html") as an address on the own origin; an address
// that names a scheme stays as it is.
std::string own_address(std::string_view path_or_url);

}  // namespace quorin::shell
