#pragma once
// The size rule and the choice between the processor (exact scaling, NV12 or BGRA) and the mip path.
#include <optional>

#include "platform/capture/capture.h"
#include "platform/capture/processor.h"

namespace quorin::screen_capture {

capture::Size fit_size(std::uint32_t width, std::uint32_t height, std::uint32_t max_side);

struct Conversion {
  std::optional<capture::Processor> processor;
  capture::PixelFormat format = capture::PixelFormat::bgra;
};

// NV12 first when wanted, then BGRA through the processor when scaling (or after NV12 failed), each
// failure logged; none when neither is needed or possible.
Conversion choose_conversion(bool scaling_needed, bool nv12_wanted, capture::ProcessorSupport support,
                             capture::Size source, capture::Size target);

// The mip factor (2, 4 or 8, the largest whose level still covers the target), 1 when none does.
std::uint32_t mip_factor(capture::Size source, capture::Size target);

}  // namespace quorin::screen_capture
