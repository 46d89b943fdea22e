#pragma once
// The desktop as the source picker sees it: monitors with the primary one, top-level windows front
// to back with what decides whether a user would share them, the icons a window or its class
// offers, and the names of the running processes. X11 answers from XRandR, the window tree and its
// properties (x11_desktop.h); a simulation answers for what X cannot show (simulation.h).
#include <chrono>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorin::desktop {

struct Monitor {
  std::int64_t handle = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool primary = false;
};

struct TopWindow {
  std::int64_t handle = 0;
  bool visible = false;
  bool iconic = false;   // minimised
  bool cloaked = false;  // on another desktop
  bool child = false;
  bool tool = false;  // a utility, toolbar or dock window
  std::string title;  // UTF-8, ill-formed bytes already replaced by U+FFFD; empty when untitled
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::optional<std::uint32_t> pid;
};

// An icon as the system delivers it: rows top to bottom, 4 bytes a pixel in the order blue, green,
// red, alpha, straight (not premultiplied). A monochrome (mask-only) icon has no colour pixels.
struct Icon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bgra;
};

enum class IconSize : std::uint8_t { big, small };

struct WindowWalk {
  std::vector<TopWindow> windows;
  bool failed = false;  // the walk broke off; the windows before the break are kept
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Refused when the enumeration itself fails; an empty list is the system's answer.
  virtual std::expected<std::vector<Monitor>, std::string> monitors() = 0;
  virtual WindowWalk windows() = 0;
  // The icon the window itself answers with, waiting at most `limit` for a window that does not
  // answer; none when it has none of that size.
  virtual std::optional<Icon> ask_icon(std::int64_t window, IconSize size, std::chrono::milliseconds limit) = 0;
  // The icon of the window's class, none when it has none.
  virtual std::optional<Icon> class_icon(std::int64_t window) = 0;
  // pid → executable file name of those of `pids` that run, read at one moment; a process that
  // ended or cannot be read has no entry.
  virtual std::map<std::uint32_t, std::string> process_names(const std::set<std::uint32_t>& pids) = 0;
};

}  // namespace quorin::desktop
