#pragma once
// The ladder of reduced sizes and frame rates a shared source steps down and up: up to six distinct
// steps, the first the full-quality one.
#include <cstdint>
#include <vector>

namespace quorin::screen_encoder {

struct LadderStep {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  bool operator==(const LadderStep&) const = default;
};

std::vector<LadderStep> build_ladder(std::uint32_t width, std::uint32_t height, std::uint32_t max_side,
                                     std::uint32_t fps);

}  // namespace quorin::screen_encoder
