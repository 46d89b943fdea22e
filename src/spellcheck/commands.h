#pragma once
// The page's spell-check commands: a word's verdict with suggestions, and adding a word.
#include <chrono>
#include <functional>
#include <optional>

#include "src/lib/commands/registry.h"
#include "src/spellcheck/worker.h"

namespace quorin::spellcheck {

struct Environment {
  // The worker the requests go to, asked on the blocking pool for each request.
  std::function<std::optional<WorkerSender>()> worker;
  // Counted from the page's request, not from when the pool takes it up.
  std::chrono::milliseconds wait = kReplyWait;
  std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
};

// The program's worker, started by the first request that needs it.
inline Environment program_environment() { return {.worker = ensure_worker, .wait = kReplyWait}; }

void register_commands(commands::Registry& registry, Environment environment = program_environment());

}  // namespace quorin::spellcheck
