#pragma once
// The reader of _NET_WM_ICON, a property any program may write: a run of (width, height, then
// width × height ARGB values), one 32-bit value per item. Every entry's length is checked against
// what is left before its pixels are read; the walk stops at the first that would run past the end.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/desktop/desktop.h"

namespace quorin::desktop {

inline constexpr std::uint32_t kLargestIconSide = 256;

enum class IconPick : std::uint8_t { largest, smallest };

// The largest (or smallest) entry whose sides are both 1..256; none when there is no such entry.
// Only the low 32 bits of each item count (Xlib hands 32-bit items as longs).
std::optional<Icon> read_net_wm_icon(std::span<const unsigned long> items, IconPick pick = IconPick::largest);

}  // namespace quorin::desktop
