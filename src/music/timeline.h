#pragma once
// Where a player is in its item, from the timeline it reported and how long ago it did.
#include <cstdint>
#include <optional>

namespace quorin::music {

struct TimelineEstimate {
  std::uint64_t position_ms = 0;
  std::uint64_t duration_ms = 0;
  double rate = 0;
  bool operator==(const TimelineEstimate&) const = default;
};

// All times in 100-ns ticks; none unless the rate lies in 0 … 4, the item lasts 1 tick to 24 h and
// the reading is 0 to 10 s old.
std::optional<TimelineEstimate> estimate_position(std::int64_t start, std::int64_t end, std::int64_t position,
                                                  std::int64_t last_updated, std::int64_t now, double rate);

// The position `elapsed_ms` later at the estimate's rate, within the item.
std::uint64_t carried_forward(const TimelineEstimate& estimate, std::uint64_t elapsed_ms);

// Whether a new reading tells nothing new: both absent, or the same rate and length and the earlier
// position carried forward to the new reading within 1500 ms of it.
bool timeline_consistent(const std::optional<TimelineEstimate>& before, const std::optional<TimelineEstimate>& after,
                         std::uint64_t elapsed_ms);

}  // namespace quorin::music
