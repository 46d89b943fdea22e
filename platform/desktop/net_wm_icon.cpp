#include "platform/desktop/net_wm_icon.h"

namespace quorin::desktop {

std::optional<Icon> read_net_wm_icon(std::span<const unsigned long> items, IconPick pick) {
  std::optional<std::size_t> chosen;
  std::uint64_t chosen_area = 0;
  std::size_t at = 0;
  while (items.size() - at >= 2) {
    const std::uint64_t width = items[at] & 0xFFFFFFFFu;
    const std::uint64_t height = items[at + 1] & 0xFFFFFFFFu;
    const std::uint64_t area = width * height;  // both below 2^32: no overflow
    if (area > items.size() - at - 2) break;
    const bool fits = width >= 1 && height >= 1 && width <= kLargestIconSide && height <= kLargestIconSide;
    if (fits && (!chosen || (pick == IconPick::largest ? area > chosen_area : area < chosen_area))) {
      chosen = at;
      chosen_area = area;
    }
    at += 2 + static_cast<std::size_t>(area);
  }
  if (!chosen) return std::nullopt;
  Icon icon;
  icon.width = static_cast<std::uint32_t>(items[*chosen]);
  icon.height = static_cast<std::uint32_t>(items[*chosen + 1]);
  icon.bgra.reserve(static_cast<std::size_t>(chosen_area) * 4);
  for (std::size_t i = 0; i < chosen_area; ++i) {
    const unsigned long argb = items[*chosen + 2 + i];
    for (int shift : {0, 8, 16, 24}) icon.bgra.push_back(static_cast<std::uint8_t>(argb >> shift));
  }
  return icon;
}

}  // namespace quorin::desktop
