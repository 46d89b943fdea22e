#pragma once
// The desktop as game detection and the in-game overlay ask about it: the running processes with
// their image names and start times, the top-level windows with their owners and classes, the
// foreground window with change notices, display changes, and a window's client area, monitor and
// scale. X11 answers from EWMH and XRandR (x11_game_desktop.h); the simulation answers also for
// what X has no form of (an exclusive Direct3D full screen, packaged applications' frame windows).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/desktop.h"

namespace quorin::desktop {

struct ProcessEntry {
  std::uint32_t pid = 0;
  std::string name;  // the image's file name as the system names it; for Wine, the Windows one
};

struct GameWindow {
  std::int64_t handle = 0;
  bool visible = false;
  bool owned = false;      // has an owner window (a dialog, a transient)
  std::string class_name;  // WM_CLASS's class part
  std::string title;
  std::uint32_t pid = 0;  // 0 when the window names none
};

struct GameWindowWalk {
  std::vector<GameWindow> windows;  // front to back
  bool failed = false;
};

struct Rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Rect&) const = default;
};

struct MonitorArea {
  std::int64_t handle = 0;
  Rect area;
};

struct Foreground {
  std::int64_t window = 0;
  std::uint32_t pid = 0;
};

enum class DesktopChange : std::uint8_t { foreground, display };

class GameDesktop : public Desktop {
 public:
  // The process table at one moment; none when it cannot be read.
  virtual std::optional<std::vector<ProcessEntry>> processes() = 0;
  // A process's image name and start time (an opaque number, equal for the same process).
  virtual std::optional<std::string> image_name(std::uint32_t pid) = 0;
  virtual std::optional<std::uint64_t> started(std::uint32_t pid) = 0;
  virtual GameWindowWalk game_windows() = 0;
  // The pids of the windows inside a window, in tree order.
  virtual std::vector<std::uint32_t> descendant_pids(std::int64_t window) = 0;
  virtual std::uint32_t window_pid(std::int64_t window) = 0;
  virtual std::optional<Foreground> foreground() = 0;
  // The client area on the screen, the monitor it is nearest to, and its scale in DPI.
  virtual std::optional<Rect> client_area(std::int64_t window) = 0;
  virtual std::optional<MonitorArea> monitor_of(std::int64_t window) = 0;
  virtual std::optional<std::uint32_t> dpi_of(std::int64_t window) = 0;
  // Whether an application holds the display in exclusive full screen (never on X11).
  virtual bool exclusive_fullscreen() = 0;
  // The desktop shell's own process (its desktop and panels), 0 when there is none.
  virtual std::uint32_t shell_pid() = 0;
  // Hears foreground and display changes on a thread of the desktop's; one watcher at a time,
  // an empty function stops the watch.
  virtual void watch(std::function<void(DesktopChange)> notice) = 0;
};

}  // namespace quorin::desktop
