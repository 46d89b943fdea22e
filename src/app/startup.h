#pragma once
// The program's start: the browser engine's flags, the shell's plug-ins, schemes, managed state
// and hooks, the start-up context built on a thread with an 8 MiB stack, then the event loop.
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/startup_context.h"
#include "platform/shell/spec.h"

namespace quorin::startup {

inline constexpr int context_failure_exit_code = 101;
inline constexpr std::size_t context_stack_size = 8 * 1024 * 1024;

// Builds the context on a thread with an 8 MiB stack and waits for it; the error is the
// builder's. A thread that cannot start stops the program ("unable to create thread with 8MiB
// stack").
std::expected<config::StartupContext, std::string> build_context_on_large_stack();

// What the shell is built from: plug-ins, schemes, managed state, hooks, access check and assets.
shell::ShellSpec assemble(const config::StartupContext& context, std::vector<std::string> engine_flags);

using ContextBuilder = std::function<std::expected<config::StartupContext, std::string>()>;
using ShellFactory =
    std::function<std::expected<std::unique_ptr<shell::Shell>, std::string>(shell::ShellSpec, int, char**)>;

// The process's whole work: flags, context, shell, event loop; returns the exit code (101 when
// the context cannot be built). The shell is destroyed only when the command runtime confirmed
// its stop, so no task is left holding it.
int run(int argc, char** argv, const ContextBuilder& build_context, const ShellFactory& build_shell);

}  // namespace quorin::startup
