#pragma once
// What a main-page load, the exit and the main window's close do to the native share.
#include <chrono>
#include <cstdint>
#include <memory>

#include <boost/asio/awaitable.hpp>

#include "platform/shell/app.h"
#include "src/native_share/state.h"

namespace quorin::native_share {

inline constexpr auto kExitLegLimit = std::chrono::milliseconds(500);

// Makes every share start of the old page stale and stops the running share in a task; does not wait.
void reset_on_page(shell::App& app);
void reset_on_page(const std::shared_ptr<ПоказНатив>& state);

// Stops the share unless a newer request began after the reset of `generation`.
boost::asio::awaitable<void> stop_on_page_reset(std::shared_ptr<ПоказНатив> state, std::uint64_t generation);

// The current generation of the share's request gate.
std::uint64_t state(shell::App& app);

// The thread "share-exit": the share leg, if its room still lives, leaves it; the caller waits at
// most half a second.
void leave_on_exit(const std::shared_ptr<ПоказНатив>& state);

}  // namespace quorin::native_share
