#pragma once
// The `screen_capture_*` command bodies: supported, start (its first half registers the request at
// the gate, the blocking half claims the slot and arms the page-silence watch), stop, ack, alive and
// stats.
#include <memory>

#include "src/lib/commands/registry.h"
#include "src/screen_capture/command_steps.h"
#include "src/screen_capture/platform.h"

namespace quorin::screen_capture {

inline constexpr char kShareEnded[] = "исходный показ уже завершён";

void register_commands(commands::Registry& registry, std::shared_ptr<Platform> platform = program_platform());

}  // namespace quorin::screen_capture
