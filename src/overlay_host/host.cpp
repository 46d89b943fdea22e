#include "src/overlay_host/host.h"

#include <memory>

namespace quorin::overlay_host {

namespace {

constexpr const char* overlay_label = "game-overlay";

void clear(shell::App& app, bool close) {
  auto inbox = app.state().try_get<Inbox>();
  if (!inbox) return;
  std::lock_guard lock(inbox->mutex);
  inbox->snapshot.reset();
  inbox->closed = close;
}

}  // namespace

void manage_inbox(shell::App& app) { app.state().manage(std::make_shared<Inbox>()); }

void on_main_page_load(shell::App& app) { clear(app, false); }

void on_overlay_window_event(shell::App& app, const std::string&) { clear(app, false); }

void shutdown(shell::App& app) {
  clear(app, true);
  if (app.window_exists(overlay_label)) (void)app.destroy_window(overlay_label);
}

}  // namespace quorin::overlay_host
