#pragma once
// The script the shell runs at the start of every top-frame document of the login window. It
// turns the sign-in page's few shell events into the three login commands, each carrying the
// trip, and refuses everything else ("login denied"); the shell itself trusts none of it.
#include <string>
#include <string_view>

namespace quorin::login {

// The script with its two arguments filled in: the origin as a JSON string, the trip (64 hex
// digits) in single quotes.
std::string adapter_script(std::string_view origin, std::string_view trip);

}  // namespace quorin::login
