#pragma once
// Large binary messages handed back once their last reader is done with them, for the next message
// of the same size: a 1080p frame's 3 MB is then neither allocated nor zero-filled again. Only sizes
// lately asked for are kept, within bounds; safe from any thread.
#include <cstddef>

#include "platform/shell/types.h"

namespace quorin::shell {

inline constexpr std::size_t kSmallestSpent = std::size_t{1} << 20;  // below it a fresh allocation is cheap
inline constexpr std::size_t kSpentKept = 8;
inline constexpr std::size_t kSpentBytesLimit = std::size_t{64} << 20;

// A spent message of exactly `size` bytes, its old contents left for the caller to write over, or
// a fresh zeroed one.
Bytes reused_bytes(std::size_t size);
// Nobody reads `spent` any more. Kept when it is large and of a size lately asked for, the oldest
// kept going past the bounds.
void give_back(Bytes spent);
std::size_t spent_bytes_kept();

}  // namespace quorin::shell
