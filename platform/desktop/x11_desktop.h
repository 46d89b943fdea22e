#pragma once
// The desktop of the X display: XRandR's monitors left to right (the name atom is the handle, as
// capture names them; the primary flag is XRandR's), the root's children front to back (a window manager's frame
// stands for the client inside it), their EWMH properties and _NET_WM_ICON. X has no class icons and
// no child top-level windows; a window that vanishes during the walk is left out.
#include <memory>
#include <mutex>

#include "platform/desktop/desktop.h"
#include "platform/desktop/x11_display.h"

namespace quorin::desktop {

// The display is opened on first use.
class X11Desktop final : public Desktop {
 public:
  std::expected<std::vector<Monitor>, std::string> monitors() override;
  WindowWalk windows() override;
  std::optional<Icon> ask_icon(std::int64_t window, IconSize size, std::chrono::milliseconds limit) override;
  std::optional<Icon> class_icon(std::int64_t window) override;
  std::map<std::uint32_t, std::string> process_names(const std::set<std::uint32_t>& pids) override;

 private:
  X11Display* display();
  std::once_flag opened_;
  std::shared_ptr<X11Display> display_;
};

}  // namespace quorin::desktop
