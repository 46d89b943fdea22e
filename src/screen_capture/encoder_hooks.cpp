#include "src/screen_capture/encoder_hooks.h"

#include "platform/capture/clock.h"

namespace quorin::screen_capture {

namespace se = screen_encoder;
using capture::Size;

namespace {

Outcome drive_bytes(EncoderRun& run, const std::vector<std::uint8_t>& nv12, Size size, std::uint64_t timestamp_us) {
  return se::drive(*run.control, run.device, se::Nv12Frame{nv12, size.width, size.height}, timestamp_us);
}

}  // namespace

EncoderRun start_encoder_run(const EncoderConfig& config, std::uint32_t fps, se::StopFlags stop) {
  EncoderRun run;
  run.device = config.device;
  run.control = se::new_control(config.sink, fps, std::move(stop));
  // The loop's waits are on the capture clock: a poke makes it look again at once.
  se::set_wake_sender(*run.control, [] { capture::clock::poke(); });
  return run;
}

Outcome drive_converted(EncoderRun& run, Conversion& conversion, const capture::Frame& frame, Size output,
                        std::uint64_t timestamp_us) {
  if (!conversion.processor || conversion.format != capture::PixelFormat::nv12) return std::unexpected(kNoNv12);
  auto converted = conversion.processor->convert(frame);
  if (!converted) return std::unexpected("уменьшение: " + converted.error());
  return drive_bytes(run, **converted, output, timestamp_us);
}

Outcome switch_encoder_size(EncoderRun& run, capture::ProcessorSupport support, const capture::Frame& frame,
                            Size source, Size next, Conversion& conversion, Size& output, CaptureStats& stats,
                            std::uint64_t timestamp_us, bool frame_path) {
  const se::LadderStep step{next.width, next.height, se::current_target(*run.control).fps};
  bool kept = false;
  auto made = capture::Processor::create(support, source, next, capture::PixelFormat::nv12);
  std::string failure;
  if (!made) {
    failure = made.error();
  } else if (auto converted = made->convert(frame); !converted) {
    failure = converted.error();
  } else if (auto driven = drive_bytes(run, **converted, next, timestamp_us); !driven) {
    failure = driven.error();
  } else if (run.control->active && se::step_of(*run.control->active).width == next.width &&
             se::step_of(*run.control->active).height == next.height) {
    conversion.processor = std::move(*made);
    conversion.format = capture::PixelFormat::nv12;
    output = next;
    stats.output_size.store(packed(next));
    kept = true;
  }
  if (!failure.empty()) se::reject_transition(*run.control, step, failure);
  if (kept || !frame_path) return {};
  return drive_converted(run, conversion, frame, output, timestamp_us);
}

}  // namespace quorin::screen_capture
