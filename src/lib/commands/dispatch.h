#pragma once
// The road of a command after the shell's access check: the guard on the bodies of the native
// voice commands, then the media dispatcher, then the main dispatcher. Names match byte for byte;
// a name no arm serves is left for the shell to answer as not found.
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/shell/invocation.h"

namespace quorin::commands {

// An arm decodes its command's arguments, runs the body and answers by the command's reply path;
// it always takes the call, whatever the outcome.
using Arm = std::function<void(shell::Invocation&)>;

struct Route {
  std::string_view name;
  Arm arm;
};

// A dispatcher's fixed names and their arms.
class CommandTable {
 public:
  CommandTable() = default;
  explicit CommandTable(std::vector<Route> routes) : routes_(std::move(routes)) {}

  // The arm of exactly this name, or null.
  const Arm* find(std::string_view name) const;
  std::span<const Route> routes() const { return routes_; }

 private:
  std::vector<Route> routes_;
};

// What a stage did with the call: answered it (or handed it to a task that will), or gave it back.
enum class Stage { given_back, consumed };

inline constexpr std::string_view kNativeVoicePrefix = "native_voice_";
inline constexpr std::size_t kNativeVoiceBodyBudget = 65'536;
inline constexpr std::string_view kInvalidNativeVoiceBody = "invalid native voice IPC body";

// Refuses a native voice command whose body is raw bytes or takes more than 65,536 bytes as compact
// JSON; every other call passes untouched.
Stage native_voice_ipc_guard(shell::Invocation& call);

Stage media_invoke_handler(const CommandTable& media, shell::Invocation& call);

// True when an arm took the call.
bool invoke_handler(const CommandTable& main, shell::Invocation& call);

// The guard, the media dispatcher, the main dispatcher, in that order.
bool run_chain(const CommandTable& media, const CommandTable& main, shell::Invocation& call);

}  // namespace quorin::commands
