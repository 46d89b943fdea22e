#pragma once
// The screen slot's claim and release. The claim holds the slot lock across the whole start, so a
// stop that arrives meanwhile is seen by the third generation check and stops the new worker.
#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <string>

#include "platform/capture/capture.h"
#include "src/screen_capture/states.h"

namespace quorin::screen_capture {

inline constexpr char kSlotBusy[] = "захват занят";

namespace capture_slot {

using StartWorker = std::function<std::expected<CaptureWorker, std::string>()>;

// A slot lock may be held across a whole start: waiting for it lets virtual time move.
std::unique_lock<std::mutex> lock_slot(std::mutex& lock);

std::expected<capture::Size, std::string> claim(ScreenSlot& slot, std::uint64_t generation, const StartWorker& start);
std::expected<void, std::string> release(ScreenSlot& slot, std::uint64_t generation);

}  // namespace capture_slot
}  // namespace quorin::screen_capture
