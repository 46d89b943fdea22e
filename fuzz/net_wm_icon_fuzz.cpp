// Feeds arbitrary 32-bit items to the _NET_WM_ICON reader, as another program may write them. An
// icon it gives is 1..256 pixels a side with exactly its pixels' bytes, and lies inside the items.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/desktop/net_wm_icon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorin::desktop;
  std::vector<unsigned long> items(size / 4);
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::uint32_t value = 0;
    std::memcpy(&value, data + 4 * i, 4);
    // The high half of each long is noise Xlib may leave; only the low 32 bits count.
    items[i] = value | (i % 3 == 0 ? 0xABCD00000000ul : 0);
  }
  for (IconPick pick : {IconPick::largest, IconPick::smallest}) {
    auto icon = read_net_wm_icon(items, pick);
    if (!icon) continue;
    if (icon->width < 1 || icon->height < 1 || icon->width > kLargestIconSide || icon->height > kLargestIconSide) {
      std::abort();
    }
    const std::size_t pixels = static_cast<std::size_t>(icon->width) * icon->height;
    if (icon->bgra.size() != pixels * 4 || pixels + 2 > items.size()) std::abort();
  }
  return 0;
}
