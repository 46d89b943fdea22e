#pragma once
// Shows the offline page when no page reports ready within a time of the latest arming.
#include <chrono>
#include <memory>

#include "platform/shell/app.h"
#include "src/lib/windows/state.h"

namespace quorin::page_ready_watchdog {

inline constexpr std::chrono::milliseconds ready_limit{15'000};

// Adds one to the generation, clears the ready mark (a ready reported before this arming was for
// an earlier page) and starts the single check: after `limit`, when no ready came and no later
// arming or cancel moved the generation on, the offline page is shown. The app outlives every
// watchdog.
void arm(shell::App& app, std::shared_ptr<Boot> boot, std::chrono::milliseconds limit = ready_limit);

}  // namespace quorin::page_ready_watchdog
