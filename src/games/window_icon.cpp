#include "src/games/window_icon.h"

#include <algorithm>
#include <cstring>

#include "platform/desktop/net_wm_icon.h"
#include "base/png.h"

namespace quorin::games {

namespace {

constexpr std::chrono::milliseconds kAnswerLimit{200};

// Something to see: one pixel not fully transparent, and one pixel unlike the first.
bool shows_something(const std::vector<std::uint8_t>& rgba) {
  bool opaque_somewhere = false;
  bool varied = false;
  for (std::size_t at = 0; at < rgba.size(); at += 4) {
    opaque_somewhere = opaque_somewhere || rgba[at + 3] != 0;
    varied = varied || std::memcmp(rgba.data() + at, rgba.data(), 4) != 0;
  }
  return opaque_somewhere && varied;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> window_icon_png(desktop::Desktop& desktop, std::int64_t window) {
  auto icon = desktop.ask_icon(window, desktop::IconSize::big, kAnswerLimit);
  if (!icon) icon = desktop.ask_icon(window, desktop::IconSize::small, kAnswerLimit);
  if (!icon) icon = desktop.class_icon(window);
  if (!icon) return std::nullopt;
  const bool sized = icon->width >= 1 && icon->height >= 1 && icon->width <= desktop::kLargestIconSide &&
                     icon->height <= desktop::kLargestIconSide;
  // A mask-only icon has no colour pixels to read.
  if (!sized || icon->bgra.size() != static_cast<std::size_t>(icon->width) * icon->height * 4) return std::nullopt;
  png::Image image{icon->width, icon->height, std::move(icon->bgra)};
  for (std::size_t at = 0; at < image.rgba.size(); at += 4) std::swap(image.rgba[at], image.rgba[at + 2]);
  if (!shows_something(image.rgba)) return std::nullopt;
  auto encoded = png::encode(image);
  if (!encoded) return std::nullopt;
  return std::move(*encoded);
}

}  // namespace quorin::games
