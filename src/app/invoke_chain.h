#pragma once
// The command handler the shell calls for every admitted call that is not a shell command.
#include "platform/shell/invocation.h"
#include "platform/shell/spec.h"
#include "src/lib/commands/dispatch.h"
#include "src/native_voice/glue/commands.h"

namespace quorin {

// True when a command of that name was handled (answered, or handed to a task that will
// answer); false lets the shell answer "Command {command} not found".
bool invoke_chain(shell::Invocation& invocation);

// The same chain over bodies of their own, the voice commands' built on a test host's environment
// (its grants, its session platform); the program itself runs only invoke_chain.
shell::InvokeHandler invoke_chain_with(native_voice_glue::Environment voice);

// The two dispatchers' arms: only commands whose bodies are built.
const commands::CommandTable& media_commands();
const commands::CommandTable& main_commands();

}  // namespace quorin
