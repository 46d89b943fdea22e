#pragma once
// The browser-engine side of the permission rules: one permission handler per window (installed
// at the window's first page load), the reset of clipboard grants the engine's profile kept from
// earlier runs, and the main window's engine features switched off.
#include <string>

#include "platform/shell/app.h"

namespace quorin::webview {

// Installs the window's handler once per window life (`MediaPermissionState` remembers it); for
// "main" also switches the engine's own context menu, autofill and password saving off.
void install_capture_permission_handler(shell::App& app, const std::string& label);

// The handler's decision for one request of the window `label`.
shell::PermissionState permission_event_handler(shell::App& app, const std::string& label,
                                                const shell::PermissionRequest& request);

// Clipboard-read grants the profile saved are put back to the engine's default; other kinds stay.
void load_saved_permissions(shell::App& app, const std::string& label);

void mute_native_view(shell::App& app, const std::string& label);

}  // namespace quorin::webview
