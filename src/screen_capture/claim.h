#pragma once
// The blocking step of screen_capture_start: the slot's claim with a fresh bridge toward the page.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "platform/shell/page_channel.h"
#include "src/screen_capture/platform.h"
#include "src/screen_capture/states.h"

namespace quorin::screen_capture {

struct ClaimRequest {
  std::string source_id;
  std::uint32_t max_side = 0;
  std::uint32_t fps = 0;
  shell::PageChannel stream;
  std::optional<std::uint32_t> window_pid;
  std::shared_ptr<PageQueue> queue;
};

std::expected<capture::Size, std::string> screen_capture_start_claim(std::shared_ptr<Platform> platform,
                                                                     ScreenSlot& slot, std::uint64_t generation,
                                                                     ClaimRequest request);

}  // namespace quorin::screen_capture
