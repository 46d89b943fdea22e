#pragma once
// The screen slot's claim and release.
#include <cstdint>
#include <expected>
#include <functional>
#include <string>

#include "platform/capture/capture.h"
#include "src/screen_capture/states.h"
#include "src/screen_capture/worker_slot.h"

namespace quorin::screen_capture {

namespace capture_slot {

using StartWorker = std::function<std::expected<CaptureWorker, std::string>()>;

std::expected<capture::Size, std::string> claim(ScreenSlot& slot, std::uint64_t generation, const StartWorker& start);
std::expected<void, std::string> release(ScreenSlot& slot, std::uint64_t generation);

}  // namespace capture_slot
}  // namespace quorin::screen_capture
