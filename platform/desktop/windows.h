#pragma once
// Top-level windows as the capture side asks about them: whether one exists and which process owns
// it. X11 answers from the window's attributes and its _NET_WM_PID (x11_windows.h); tests answer
// from a simulation.
#include <cstdint>
#include <optional>

namespace quorin::desktop {

class Windows {
 public:
  virtual ~Windows() = default;
  virtual bool exists(std::int64_t window) = 0;
  // The owner's process id; none when the window is gone or names no owner.
  virtual std::optional<std::uint32_t> owner(std::int64_t window) = 0;
};

}  // namespace quorin::desktop
