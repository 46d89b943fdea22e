#include "config/window_icon.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quorin::config {
namespace {

constexpr std::uint32_t side = 16;
constexpr std::array<std::uint8_t, 4> clear{0, 0, 0, 0};
constexpr std::array<std::uint8_t, 4> accent{0x6C, 0x4D, 0xF6, 0xFF};
constexpr std::array<std::uint8_t, 4> white{0xFF, 0xFF, 0xFF, 0xFF};

// A rounded violet tile with a white "Q": a ring and a tail towards the lower right corner.
std::array<std::uint8_t, 4> pixel(std::uint32_t x, std::uint32_t y) {
  const double cx = x + 0.5;
  const double cy = y + 0.5;
  // Rounded corners of radius 3.
  const double corner = 3.0;
  const double dx = std::max({corner - cx, cx - (side - corner), 0.0});
  const double dy = std::max({corner - cy, cy - (side - corner), 0.0});
  if (dx * dx + dy * dy > corner * corner) return clear;

  const double r = std::hypot(cx - 7.5, cy - 7.5);
  if (r >= 3.0 && r <= 5.0) return white;
  const bool on_tail = std::abs((cx - cy)) <= 1.0 && cx >= 9.5 && cx <= 13.0;
  if (on_tail) return white;
  return accent;
}

}  // namespace

WindowIcon default_window_icon() {
  WindowIcon icon{side, side, {}};
  icon.rgba.reserve(side * side * 4);
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      for (auto channel : pixel(x, y)) icon.rgba.push_back(channel);
    }
  }
  return icon;
}

}  // namespace quorin::config
