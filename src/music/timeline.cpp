#include "src/music/timeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorin::music {

namespace {

constexpr std::int64_t kMaxSpan = 864'000'000'000;  // 24 h
constexpr std::int64_t kMaxAge = 100'000'000;       // 10 s

std::uint64_t whole_ms(double ms) {
  if (!(ms > 0)) return 0;
  if (ms >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(ms);
}

}  // namespace

std::optional<TimelineEstimate> estimate_position(std::int64_t start, std::int64_t end, std::int64_t position,
                                                  std::int64_t last_updated, std::int64_t now, double rate) {
  if (!std::isfinite(rate) || rate < 0 || rate > 4) return std::nullopt;
  std::int64_t span = 0, age = 0, offset = 0;
  if (__builtin_sub_overflow(end, start, &span) || span < 1 || span > kMaxSpan) return std::nullopt;
  if (__builtin_sub_overflow(now, last_updated, &age) || age < 0 || age > kMaxAge) return std::nullopt;
  if (__builtin_sub_overflow(position, start, &offset)) return std::nullopt;
  offset = std::clamp<std::int64_t>(offset, 0, span);
  const double estimate =
      std::min(static_cast<double>(offset) + static_cast<double>(age) * rate, static_cast<double>(span));
  return TimelineEstimate{whole_ms(estimate / 10'000), static_cast<std::uint64_t>(span / 10'000), rate};
}

std::uint64_t carried_forward(const TimelineEstimate& estimate, std::uint64_t elapsed_ms) {
  const double moved = static_cast<double>(estimate.position_ms) + static_cast<double>(elapsed_ms) * estimate.rate;
  return std::min(whole_ms(moved), estimate.duration_ms);
}

bool timeline_consistent(const std::optional<TimelineEstimate>& before, const std::optional<TimelineEstimate>& after,
                         std::uint64_t elapsed_ms) {
  if (!before && !after) return true;
  if (!before || !after) return false;
  if (std::abs(before->rate - after->rate) >= 0.001 || before->duration_ms != after->duration_ms) return false;
  const std::uint64_t expected = carried_forward(*before, elapsed_ms);
  const std::uint64_t gap =
      expected > after->position_ms ? expected - after->position_ms : after->position_ms - expected;
  return gap <= 1500;
}

}  // namespace quorin::music
