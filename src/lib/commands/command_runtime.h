#pragma once
// The shared asynchronous runtime of the command tasks.
#include <chrono>

#include "src/lib/commands/runtime.h"

namespace quorin {

// Started on first use, logging what escapes a task. The shell's exit stops it within the limit;
// false when a task outlived it.
commands::Runtime& command_runtime();
bool stop_command_runtime(std::chrono::milliseconds limit);

}  // namespace quorin
