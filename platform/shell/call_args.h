#pragma once
// A page call's JSON arguments as the shell's own commands read them, and the one text of their
// refusal.
#include <string>
#include <string_view>

#include "platform/shell/invocation.h"

namespace quorin::shell {

// "invalid args `{key}` for command `{command}`: {reason}".
std::string invalid_args(const Invocation& invocation, std::string_view key, std::string_view reason);

// The body's member `key`; none when the body is no JSON object or lacks it.
const Json* argument(const Invocation& invocation, std::string_view key);

}  // namespace quorin::shell
