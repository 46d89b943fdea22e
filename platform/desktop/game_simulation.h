#pragma once
// A desktop of games that tests drive: processes with start times, top-level windows with owners,
// classes and client areas on monitors, the foreground window with change notices, display
// changes, an exclusive full screen and packaged applications' frame windows, which X has no form
// of. Icons and the picker's view come from the plain simulation inside (`icons()`).
#include <map>
#include <mutex>

#include "platform/desktop/game_desktop.h"
#include "platform/desktop/simulation.h"

namespace quorin::desktop {

class GameSimulation final : public GameDesktop {
 public:
  struct Placed {
    GameWindow window;
    std::optional<Rect> client;  // none: the client area cannot be read
    std::int64_t monitor = 0;
    std::uint32_t dpi = 96;
    std::vector<std::uint32_t> descendants;  // the pids of the windows inside it
  };

  Simulation& icons() { return icons_; }

  void add_monitor_area(MonitorArea monitor);
  void add_process(std::uint32_t pid, std::string name, std::uint64_t started);
  void end_process(std::uint32_t pid);
  void fail_processes(bool failing);
  // In front of the windows added before it.
  void add_window(Placed window);
  void remove_window(std::int64_t window);
  // Moves the window to the front and makes it the foreground; 0: no foreground window.
  void set_foreground(std::int64_t window);
  void set_client(std::int64_t window, std::optional<Rect> client);
  void set_exclusive_fullscreen(bool exclusive);
  void set_shell_pid(std::uint32_t pid);
  void change_display();

  std::expected<std::vector<Monitor>, std::string> monitors() override { return icons_.monitors(); }
  WindowWalk windows() override { return icons_.windows(); }
  std::optional<Icon> ask_icon(std::int64_t window, IconSize size, std::chrono::milliseconds limit) override {
    return icons_.ask_icon(window, size, limit);
  }
  std::optional<Icon> class_icon(std::int64_t window) override { return icons_.class_icon(window); }
  std::map<std::uint32_t, std::string> process_names(const std::set<std::uint32_t>& pids) override;

  std::optional<std::vector<ProcessEntry>> processes() override;
  std::optional<std::string> image_name(std::uint32_t pid) override;
  std::optional<std::uint64_t> started(std::uint32_t pid) override;
  GameWindowWalk game_windows() override;
  std::vector<std::uint32_t> descendant_pids(std::int64_t window) override;
  std::uint32_t window_pid(std::int64_t window) override;
  std::optional<Foreground> foreground() override;
  std::optional<Rect> client_area(std::int64_t window) override;
  std::optional<MonitorArea> monitor_of(std::int64_t window) override;
  std::optional<std::uint32_t> dpi_of(std::int64_t window) override;
  bool exclusive_fullscreen() override;
  std::uint32_t shell_pid() override;
  void watch(std::function<void(DesktopChange)> notice) override;

 private:
  struct Running {
    std::string name;
    std::uint64_t started = 0;
  };
  const Placed* find(std::int64_t window) const;
  void notify(DesktopChange change);

  Simulation icons_;
  mutable std::mutex mutex_;
  std::vector<MonitorArea> monitors_;
  std::map<std::uint32_t, Running> processes_;
  bool processes_fail_ = false;
  std::vector<Placed> windows_;  // front to back
  std::int64_t foreground_ = 0;
  bool exclusive_ = false;
  std::uint32_t shell_pid_ = 0;
  std::function<void(DesktopChange)> watcher_;
};

}  // namespace quorin::desktop
