#pragma once
// The in-game overlay host: on the main thread it decides whether the overlay is shown, over which
// game window and with which content, from the newest snapshot of the main page, the foreground
// window and a few timers. Everything that can happen is a wake-up that runs one tick.
#include <memory>
#include <string>

#include "platform/shell/app.h"
#include "src/overlay_host/inbox.h"
#include "src/overlay_host/state.h"
#include "src/overlay_host/window.h"

namespace quorin::overlay_host {

// The host's parts, fixed at set-up: its clock and the window side.
struct HostParts {
  Clock clock;
  std::shared_ptr<OverlayWindow> window;
};

// Registers `OverlayHost`, `Inbox` and the parts; without a window side the host only keeps the
// inbox (a shell without the overlay window).
void manage_inbox(shell::App& app, HostParts parts = {});

// Posts one tick to the main thread; callable from any thread, never blocks.
void wake(shell::App& app, Wake wake);
// Main thread only.
void tick(shell::App& app, Wake wake);
void close_overlay_window(shell::App& app, std::uint64_t generation);

// The state script: dispatches "overlay://state" with the state as a JSON string that the page
// parses, and answers the page's readiness flag.
std::string build_state_script(const OverlayHost& host, std::uint64_t revision, bool visible);

void on_main_page_load(shell::App& app);
void on_overlay_window_event(shell::App& app, const std::string& label);
void shutdown(shell::App& app);

}  // namespace quorin::overlay_host
