#pragma once
// The tray's share entry: "Остановить показ" while the page shares a screen, and one toast when the
// main window closes during a share. Runs on the main thread and only ever tries its lock: a busy
// lock posts the step again.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/shell/app.h"
#include "src/app/tray_menu.h"

namespace quorin::screen_share_tray {

using Generations = std::array<std::uint64_t, 3>;  // screen sound, screen capture, native share

// Managed state, made by the setup hook with the tray's menu.
struct ScreenShareTray {
  explicit ScreenShareTray(tray::Menu tray_menu) : menu(std::move(tray_menu)) {}
  const tray::Menu menu;
  std::mutex mutex;
  bool active = false;
  bool notice_shown = false;
  std::uint64_t sequence = 0;
  Generations snapshot{};
};

inline constexpr char kNoticeTitle[] = "Показ экрана продолжается";
inline constexpr char kNoticeBody[] = "Остановить показ можно в меню трея.";

Generations share_states(shell::App& app);
std::string toast_tag(std::uint64_t sequence);

void set_sharing(shell::App& app, bool on);
void notice_on_main_close(shell::App& app);
void check_share_ended(shell::App& app);

}  // namespace quorin::screen_share_tray
