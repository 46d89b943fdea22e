#pragma once
// The main window: built from its configuration entry, hidden instead of closed; and the shell's
// reactions to page loads, the exit request and destroyed windows.
#include <expected>
#include <memory>
#include <span>
#include <string>

#include "config/shell_config.h"
#include "platform/shell/app.h"
#include "src/lib/windows/state.h"

namespace quorin::main_window {

std::expected<void, std::string> create(shell::App& app, std::shared_ptr<Boot> boot,
                                        std::span<const config::WindowSpec> windows);

// Attached to "main" by the setup hook: a close request only hides the window.
void on_window_event(shell::App& app, shell::WindowEvent& event);

void handle_page_load(shell::App& app, const shell::PageLoadEvent& event);
void handle_run_event(shell::App& app, shell::RunEvent& event);

// The window options of a configuration entry.
shell::WindowOptions window_options(const config::WindowSpec& spec);

}  // namespace quorin::main_window
