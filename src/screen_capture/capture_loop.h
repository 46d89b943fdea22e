#pragma once
// The capture loop of one run and the device-reset layer around it, which rebuilds a capture up to
// three times when the device is removed or frames keep failing.
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "src/screen_capture/delivery.h"
#include "src/screen_capture/encoder_hooks.h"
#include "src/screen_capture/platform.h"
#include "src/screen_capture/source.h"
#include "src/screen_capture/stats.h"

namespace quorin::screen_capture {

inline constexpr std::uint32_t kGpuFailuresToStop = 30;

struct RunArgs {
  std::shared_ptr<Platform> platform;
  std::string source_id;
  std::uint32_t max_side = 0;
  std::uint32_t fps = 1;
  std::shared_ptr<std::atomic<bool>> stop;
  std::shared_ptr<std::atomic<bool>> dead;
  std::shared_ptr<std::atomic<bool>> running;
  std::shared_ptr<CaptureStats> stats;
  std::shared_ptr<CaptureSource> source;
  std::optional<FrameBridge> bridge;     // the page sink; without it frames have no consumer
  std::optional<EncoderConfig> encoder;  // the native share's variant: frames go to the encoder only
  std::optional<std::uint32_t> page_pid;
  std::function<void(capture::Size)> report_started;
};

std::expected<void, std::string> run_capture(RunArgs& args, bool& made_progress);
std::expected<void, std::string> run_with_device_reset(RunArgs& args);

}  // namespace quorin::screen_capture
