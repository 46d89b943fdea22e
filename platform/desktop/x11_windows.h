#pragma once
// Windows of the X display: a window exists while the server knows it; its owner is _NET_WM_PID.
#include <memory>
#include <mutex>

#include "platform/desktop/windows.h"
#include "platform/desktop/x11_display.h"

namespace quorin::desktop {

// The display is opened on first use.
class X11Windows final : public Windows {
 public:
  bool exists(std::int64_t window) override;
  std::optional<std::uint32_t> owner(std::int64_t window) override;

 private:
  X11Display* display();
  std::once_flag opened_;
  std::shared_ptr<X11Display> display_;
};

}  // namespace quorin::desktop
