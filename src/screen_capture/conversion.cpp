#include "src/screen_capture/conversion.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"

namespace quorin::screen_capture {

namespace {

std::uint32_t even_side(double value, std::uint32_t floor_to) {
  const double rounded = std::clamp(std::round(value), 0.0, 4294967295.0);
  const auto side = static_cast<std::uint32_t>(rounded) & ~1u;
  return side < floor_to ? 2 : side;
}

}  // namespace

capture::Size fit_size(std::uint32_t width, std::uint32_t height, std::uint32_t max_side) {
  if (width == 0 || height == 0) return {0, 0};
  if (max_side >= width && max_side >= height) {
    auto side = [](std::uint32_t s) {
      const std::uint32_t even = s & ~1u;
      return even < 4 ? 2u : even;
    };
    return {side(width), side(height)};
  }
  const double scale = static_cast<double>(max_side) / std::max(width, height);
  return {even_side(width * scale, 3), even_side(height * scale, 3)};
}

Conversion choose_conversion(bool scaling_needed, bool nv12_wanted, capture::ProcessorSupport support,
                             capture::Size source, capture::Size target) {
  auto logger = log::to("app_lib::screen_capture");
  if (nv12_wanted) {
    auto made = capture::Processor::create(support, source, target, capture::PixelFormat::nv12);
    if (made) return {std::move(*made), capture::PixelFormat::nv12};
    logger->warn("[показ] NV12 недоступен: {}", made.error());
  } else if (!scaling_needed) {
    return {};
  }
  auto made = capture::Processor::create(support, source, target, capture::PixelFormat::bgra);
  if (made) return {std::move(*made), capture::PixelFormat::bgra};
  logger->warn("[показ] видеопроцессор недоступен, BGRA мипы: {}", made.error());
  return {};
}

std::uint32_t mip_factor(capture::Size source, capture::Size target) {
  if (source == target) return 1;
  for (std::uint32_t factor : {8u, 4u, 2u}) {
    if (source.width / factor >= target.width && source.height / factor >= target.height) return factor;
  }
  return 1;
}

}  // namespace quorin::screen_capture
