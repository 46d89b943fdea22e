#pragma once
// The default window icon: the program's mark at 16 x 16, as raw RGBA pixels.
#include <cstdint>
#include <vector>

namespace quorin::config {

struct WindowIcon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

WindowIcon default_window_icon();

}  // namespace quorin::config
