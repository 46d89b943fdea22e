#pragma once
// The command handler the shell calls for every admitted call that is not a shell command.
#include <chrono>

#include "platform/shell/invocation.h"
#include "src/lib/commands/dispatch.h"
#include "src/lib/commands/runtime.h"

namespace quorin {

// True when a command of that name was handled (answered, or handed to a task that will
// answer); false lets the shell answer "Command {command} not found".
bool invoke_chain(shell::Invocation& invocation);

// The two dispatchers' arms: only commands whose bodies are built.
const commands::CommandTable& media_commands();
const commands::CommandTable& main_commands();

// The shared asynchronous runtime of the command tasks; started on first use, logging what
// escapes a task. The shell's exit stops it within the limit; false when a task outlived it.
commands::Runtime& command_runtime();
bool stop_command_runtime(std::chrono::milliseconds limit);

}  // namespace quorin
