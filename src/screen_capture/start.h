#pragma once
// Starting a screen capture: the source is prepared and checked, the thread "quoval-screen-capture"
// is spawned, and the start waits up to 5 s for the thread's report of its output size.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "src/screen_capture/capture_loop.h"
#include "src/screen_capture/worker.h"

namespace quorin::screen_capture {

inline constexpr auto kStartReportLimit = std::chrono::seconds(5);
inline constexpr char kZeroSize[] = "источник нулевого размера — окно свёрнуто?";
inline constexpr char kNoReport[] = "захват не доложил о запуске за пять секунд";
inline constexpr char kThreadCrashed[] = "поток захвата упал";

struct StartRequest {
  std::string source_id;
  std::uint32_t max_side = 0;
  std::uint32_t fps = 0;
  std::shared_ptr<std::atomic<bool>> dead;
  std::optional<FrameBridge> bridge;
  std::optional<std::uint32_t> page_pid;
  std::shared_ptr<CaptureSource> prepared;
  std::optional<EncoderConfig> encoder;
};

std::expected<CaptureWorker, std::string> start_capture_thread(std::shared_ptr<Platform> platform,
                                                               StartRequest request);

}  // namespace quorin::screen_capture
