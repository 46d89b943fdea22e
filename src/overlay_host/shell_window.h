#pragma once
// The overlay's window side over the shell and the desktop: the window labelled "game-overlay"
// locked to its one page (one navigation, every permission refused, no new windows), its
// placement over a game's monitor, the state scripts with their "true" or "false", and the
// desktop's change notices and the shell's timers as wake-ups of the host.
#include <memory>
#include <mutex>
#include <optional>

#include "platform/desktop/game_desktop.h"
#include "platform/shell/app.h"
#include "src/overlay_host/window.h"

namespace quorin::overlay_host {

inline constexpr std::string_view kOverlayTitle = "QUORIN";
inline constexpr auto kPollPeriod = std::chrono::milliseconds(1000);
inline constexpr auto kLongestWait = std::chrono::milliseconds(25'000);

// What one window's handlers share with its creation.
struct WindowFlags {
  std::mutex mutex;
  bool set_up = false;
  bool early_navigation = false;
  bool navigated = false;
};

// The navigation guard of an overlay window: its one page, once, after set-up; every other
// navigation is refused and reported as the window's failure.
bool guard_overlay_navigation(WindowFlags& flags, const std::string& url, const std::string& page,
                              const std::function<void()>& failed);

class ShellOverlayWindow final : public OverlayWindow {
 public:
  ShellOverlayWindow(shell::App& app, std::shared_ptr<desktop::GameDesktop> desktop, Clock clock);

  HooksAttached attach_hooks() override;
  void detach_hooks() override;
  bool arm_wake_timer(std::optional<Instant> deadline) override;
  bool set_poll_timer(bool on) override;
  std::optional<desktop::Foreground> foreground() override;
  std::uint32_t window_pid(std::int64_t window) override;
  std::optional<games::ProcessIdentity> inspect(std::uint32_t pid, games::ProcessCache& cache) override;
  std::optional<Placement> game_placement(std::int64_t window) override;
  bool is_eligible_foreground(std::int64_t window, std::uint32_t pid) override;
  shell::Status create(std::uint64_t generation) override;
  bool exists() override;
  void hide() override;
  shell::Status place(const Placement& placement, bool show) override;
  ShowOutcome show_if_game_foreground(std::int64_t game_window, std::uint32_t game_pid,
                                      const Placement& placement) override;
  void run_script(const std::string& script, std::uint64_t generation, std::uint64_t revision) override;
  shell::Status destroy() override;

 private:
  shell::App& app_;
  std::shared_ptr<desktop::GameDesktop> desktop_;
  Clock clock_;
  bool hooked_ = false;
  std::optional<shell::TimerId> wake_timer_;
  std::optional<Instant> armed_;
  std::optional<shell::TimerId> poll_timer_;
};

}  // namespace quorin::overlay_host
