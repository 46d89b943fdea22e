#pragma once
// The game desktop of the X display: processes from /proc, the root's clients front to back with
// WM_TRANSIENT_FOR as their owner and WM_CLASS, the foreground from the root's _NET_ACTIVE_WINDOW
// (XGetInputFocus where no window manager keeps it), a client area in root coordinates, XRandR's
// monitors, and a watch thread of its own connection for the active window and screen changes.
// X has no exclusive full screen and no frame windows of packaged applications.
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/desktop/game_desktop.h"

namespace quorin::desktop {

class X11Desktop;
class X11Display;

// Free of X's headers, whose macros would clash with the program's names.
class X11GameDesktop final : public GameDesktop {
 public:
  X11GameDesktop();
  ~X11GameDesktop() override;
  X11GameDesktop(const X11GameDesktop&) = delete;
  X11GameDesktop& operator=(const X11GameDesktop&) = delete;

  std::expected<std::vector<Monitor>, std::string> monitors() override;
  WindowWalk windows() override;
  std::optional<Icon> ask_icon(std::int64_t window, IconSize size, std::chrono::milliseconds limit) override;
  std::optional<Icon> class_icon(std::int64_t window) override;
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
  bool exclusive_fullscreen() override { return false; }
  std::uint32_t shell_pid() override { return 0; }
  void watch(std::function<void(DesktopChange)> notice) override;

 private:
  X11Display* display();
  void stop_watch();

  std::unique_ptr<X11Desktop> base_;
  std::once_flag opened_;
  std::shared_ptr<X11Display> display_;
  std::mutex watch_mutex_;
  std::thread watcher_;
  int wake_pipe_[2] = {-1, -1};
};

}  // namespace quorin::desktop
