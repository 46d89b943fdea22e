#pragma once
// What the overlay host asks of the window side: the main window's hooks and two timers, the
// foreground and a game window's placement, and the one overlay window with its page. Every
// callback of the window side only wakes the host (`overlay_host::wake`).
#include <cstdint>
#include <optional>
#include <string>

#include "platform/shell/types.h"
#include "src/games/process_identity.h"
#include "src/overlay_host/state.h"

namespace quorin::overlay_host {

enum class HooksAttached : std::uint8_t { already, now, failed };
enum class ShowOutcome : std::uint8_t { hidden, shown, failed };

class OverlayWindow {
 public:
  virtual ~OverlayWindow() = default;

  virtual HooksAttached attach_hooks() = 0;
  virtual void detach_hooks() = 0;
  // A one-shot wake-up at the deadline (none cancels it), and a 1000 ms poll.
  virtual bool arm_wake_timer(std::optional<Instant> deadline) = 0;
  virtual bool set_poll_timer(bool on) = 0;

  virtual std::optional<desktop::Foreground> foreground() = 0;
  virtual std::uint32_t window_pid(std::int64_t window) = 0;
  virtual std::optional<games::ProcessIdentity> inspect(std::uint32_t pid, games::ProcessCache& cache) = 0;
  // The game window's client area when it covers its whole monitor, none otherwise.
  virtual std::optional<Placement> game_placement(std::int64_t window) = 0;
  virtual bool is_eligible_foreground(std::int64_t window, std::uint32_t pid) = 0;

  // The overlay window: created hidden on its page for a generation; failure: its tag.
  virtual shell::Status create(std::uint64_t generation) = 0;
  virtual bool exists() = 0;
  virtual void hide() = 0;
  virtual shell::Status place(const Placement& placement, bool show) = 0;
  virtual ShowOutcome show_if_game_foreground(std::int64_t game_window, std::uint32_t game_pid,
                                              const Placement& placement) = 0;
  // Runs the state script; the outcome arrives as a wake-up (script result, or window failed).
  virtual void run_script(const std::string& script, std::uint64_t generation, std::uint64_t revision) = 0;
  virtual shell::Status destroy() = 0;
};

}  // namespace quorin::overlay_host
