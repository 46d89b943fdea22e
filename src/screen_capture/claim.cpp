#include "src/screen_capture/claim.h"

#include <algorithm>

#include "src/screen_capture/slot.h"
#include "src/screen_capture/start.h"

namespace quorin::screen_capture {

std::expected<capture::Size, std::string> screen_capture_start_claim(std::shared_ptr<Platform> platform,
                                                                     ScreenSlot& slot, std::uint64_t generation,
                                                                     ClaimRequest request) {
  return capture_slot::claim(slot, generation, [&]() -> std::expected<CaptureWorker, std::string> {
    PageQueue& queue = *request.queue;
    queue.sent.store(0);
    queue.parsed.store(0);
    queue.held_back.store(0);
    queue.silent_ms.store(0);
    queue.stop_reason.store(0);
    auto dead = std::make_shared<std::atomic<bool>>(false);
    FrameBridge bridge{capture::clock::now(), request.queue, dead, to_page(request.stream)};
    StartRequest start;
    start.source_id = request.source_id;
    start.max_side = std::clamp<std::uint32_t>(request.max_side, 240, 3840);
    start.fps = std::clamp<std::uint32_t>(request.fps, 1, 60);
    start.dead = dead;
    start.bridge = std::move(bridge);
    start.page_pid = request.window_pid;
    return start_capture_thread(platform, std::move(start));
  });
}

}  // namespace quorin::screen_capture
