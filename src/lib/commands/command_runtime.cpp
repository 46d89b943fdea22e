#include "src/lib/commands/command_runtime.h"

#include <string_view>

#include "base/log.h"

namespace quorin {

namespace {

constexpr std::string_view log_target = "app_lib::invoke";

}  // namespace

commands::Runtime& command_runtime() {
  // Never destroyed: detached tasks may still hold it while the process ends.
  static commands::Runtime* runtime = [] {
    auto* made = new commands::Runtime(
        {2, 4, [](std::string_view failure) { log::to(log_target)->error("[команды] задача упала: {}", failure); }});
    // Without threads every task is refused, and each call is answered with that refusal.
    if (auto started = made->start(); !started) log::to(log_target)->error("[команды] {}", started.error());
    return made;
  }();
  return *runtime;
}

bool stop_command_runtime(std::chrono::milliseconds limit) { return command_runtime().stop(limit); }

}  // namespace quorin
