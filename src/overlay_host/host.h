#pragma once
// The in-game overlay host as the shell's lifecycle sees it.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/shell/app.h"
#include "platform/shell/types.h"

namespace quorin::overlay_host {

// The newest accepted snapshot per session and whether the host has shut down.
struct Inbox {
  std::mutex mutex;
  std::optional<std::string> snapshot;
  bool closed = false;
};

void manage_inbox(shell::App& app);
void on_main_page_load(shell::App& app);
void on_overlay_window_event(shell::App& app, const std::string& label);
void shutdown(shell::App& app);

}  // namespace quorin::overlay_host
