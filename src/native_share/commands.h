#pragma once
// The native share's command bodies: supported, start, stats and stop.
#include <functional>
#include <memory>

#include "src/lib/commands/registry.h"
#include "src/native_share/share.h"

namespace quorin::native_share {

inline constexpr char kNotThisWindow[] = "не для этого окна";
inline constexpr char kBadRequestId[] = "неверный номер показа";
inline constexpr auto kStatsLimit = std::chrono::milliseconds(500);

// `environment`'s page_ended is made per call from the calling shell.
void register_commands(commands::Registry& registry, ShareEnvironment environment);

// The program's: X11's capture and OpenH264.
ShareEnvironment program_environment();

}  // namespace quorin::native_share
