#include "platform/shell/call_args.h"

#include <variant>

namespace quorin::shell {

std::string invalid_args(const Invocation& invocation, std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + invocation.command + "`: " + std::string(reason);
}

const Json* argument(const Invocation& invocation, std::string_view key) {
  const Json* body = std::get_if<Json>(&invocation.body);
  if (!body || !body->is_object()) return nullptr;
  auto found = body->find(key);
  return found == body->end() ? nullptr : &*found;
}

}  // namespace quorin::shell
