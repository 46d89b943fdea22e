#pragma once
// The native share's variant of the capture loop: frames go to the screen encoder, converted to
// NV12 at the size the encoder asks for; a size the encoder is ready for is switched to with the
// newest frame, and a switch that fails is refused without ending the capture.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "platform/capture/processor.h"
#include "platform/h264_encoder/transform.h"
#include "src/screen_capture/conversion.h"
#include "src/screen_capture/stats.h"
#include "src/screen_encoder/control.h"

namespace quorin::screen_capture {

inline constexpr char kNoNv12[] = "видеокарта не переводит кадр в NV12 — кодер оболочки недоступен";

// What the native share gives the capture for encoding.
struct EncoderConfig {
  std::shared_ptr<screen_encoder::ShareSink> sink;
  std::shared_ptr<h264::Adapter> device;
};

struct EncoderRun {
  std::shared_ptr<h264::Adapter> device;
  std::unique_ptr<screen_encoder::EncoderControl> control;
  std::optional<capture::Frame> last_frame;  // the newest captured frame, for a switch on an idle turn
};

using Outcome = std::expected<void, std::string>;

// A size as `CaptureStats::output_size` holds it.
inline std::uint64_t packed(capture::Size size) { return (static_cast<std::uint64_t>(size.width) << 32) | size.height; }

EncoderRun start_encoder_run(const EncoderConfig& config, std::uint32_t fps, screen_encoder::StopFlags stop);

// Switches the conversion to `next` by driving the frame at that size; kept only when the running
// encoder took that size. A failure is a refused transition. In the frame path a frame not used
// at the new size is then driven at the current one, whose failure ends the run.
Outcome switch_encoder_size(EncoderRun& run, capture::ProcessorSupport support, const capture::Frame& frame,
                            capture::Size source, capture::Size next, Conversion& conversion, capture::Size& output,
                            CaptureStats& stats, std::uint64_t timestamp_us, bool frame_path);

// The frame, converted, to the encoder at `output`.
Outcome drive_converted(EncoderRun& run, Conversion& conversion, const capture::Frame& frame, capture::Size output,
                        std::uint64_t timestamp_us);

}  // namespace quorin::screen_capture
