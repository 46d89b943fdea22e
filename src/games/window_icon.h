#pragma once
// A window's icon as a PNG picture: asked of the window (big, then small, each waiting at most
// 200 ms for a window that does not answer), then of its class; 1..256 pixels a side, RGBA with the
// straight alpha the system gave. Icons that show nothing (all transparent, one flat colour,
// mask-only) give none.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/desktop/desktop.h"

namespace quorin::games {

std::optional<std::vector<std::uint8_t>> window_icon_png(desktop::Desktop& desktop, std::int64_t window);

}  // namespace quorin::games
