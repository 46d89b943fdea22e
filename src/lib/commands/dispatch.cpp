#include "src/lib/commands/dispatch.h"

#include <variant>

#include "records/encoding.h"

namespace quorin::commands {

const Arm* CommandTable::find(std::string_view name) const {
  for (const auto& route : routes_)
    if (route.name.size() == name.size() && route.name == name) return &route.arm;
  return nullptr;
}

Stage native_voice_ipc_guard(shell::Invocation& call) {
  if (!std::string_view(call.command).starts_with(kNativeVoicePrefix)) return Stage::given_back;
  const auto* json = std::get_if<shell::Json>(&call.body);
  if (json != nullptr && records::fits_compact_budget(*json, kNativeVoiceBodyBudget)) return Stage::given_back;
  call.responder.reject(std::string(kInvalidNativeVoiceBody));
  call.body = shell::Json();
  return Stage::consumed;
}

Stage media_invoke_handler(const CommandTable& media, shell::Invocation& call) {
  const Arm* arm = media.find(call.command);
  if (arm == nullptr) return Stage::given_back;
  (*arm)(call);
  return Stage::consumed;
}

bool invoke_handler(const CommandTable& main, shell::Invocation& call) {
  const Arm* arm = main.find(call.command);
  if (arm == nullptr) return false;
  (*arm)(call);
  return true;
}

bool run_chain(const CommandTable& media, const CommandTable& main, shell::Invocation& call) {
  if (native_voice_ipc_guard(call) == Stage::consumed) return true;
  if (media_invoke_handler(media, call) == Stage::consumed) return true;
  return invoke_handler(main, call);
}

}  // namespace quorin::commands
