#include "src/screen_encoder/ladder.h"

#include <algorithm>
#include <cmath>

namespace quorin::screen_encoder {

namespace {

struct Row {
  std::uint32_t cap;  // 0: no cap of its own
  std::uint32_t divisor;
};
constexpr Row kRows[] = {{0, 1}, {1280, 1}, {960, 1}, {960, 2}, {640, 2}, {480, 2}};

std::uint32_t scaled(std::uint32_t side, double ratio) {
  const double value = std::round(static_cast<double>(side) * ratio);
  if (!(value > 0)) return 0;
  if (value >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(value);
}

std::uint32_t at_least_two(std::uint32_t side) { return side < 3 ? 2 : side; }

}  // namespace

std::vector<LadderStep> build_ladder(std::uint32_t width, std::uint32_t height, std::uint32_t max_side,
                                     std::uint32_t fps) {
  const std::uint32_t longest = std::max(width, height);
  std::vector<LadderStep> ladder;
  for (const Row& row : kRows) {
    LadderStep step;
    if (width == 0 || height == 0) {
      step.width = step.height = 2;
    } else {
      const std::uint32_t side = row.cap != 0 && row.cap < max_side ? row.cap : max_side;
      if (side < longest) {
        const double ratio = static_cast<double>(side) / static_cast<double>(longest);
        step.width = at_least_two(scaled(width, ratio));
        step.height = at_least_two(scaled(height, ratio));
      } else {
        step.width = at_least_two(width);
        step.height = at_least_two(height);
      }
    }
    step.width &= ~1u;
    step.height &= ~1u;
    step.fps = std::max(1u, fps / row.divisor);
    if (std::find(ladder.begin(), ladder.end(), step) == ladder.end()) ladder.push_back(step);
  }
  return ladder;
}

}  // namespace quorin::screen_encoder
