#pragma once
// The screen sound's road to the page: chunks of at least 40 ms, at most 8 unacknowledged; when
// the page falls behind whole chunks are dropped, and a full queue without a new acknowledgement
// for 2 s ends the road for good.
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/capture/clock.h"
#include "platform/shell/page_channel.h"
#include "src/screen_capture/states.h"

namespace quorin::screen_sound {

inline constexpr std::size_t kChunkBytes = 15360;
inline constexpr std::uint32_t kMostInFlight = 8;
inline constexpr auto kBridgeStall = std::chrono::seconds(2);
inline constexpr char kBridgeSilence[] = "bridge-silence";

class ScreenSoundBridge {
 public:
  ScreenSoundBridge(shell::PageChannel stream, std::shared_ptr<screen_capture::SoundQueue> queue,
                    std::shared_ptr<std::atomic<bool>> reset);
  // On the capture thread only.
  void push(std::span<const std::uint8_t> bytes);

 private:
  shell::PageChannel stream_;
  std::shared_ptr<screen_capture::SoundQueue> queue_;
  std::shared_ptr<std::atomic<bool>> reset_;
  std::vector<std::uint8_t> pending_;
  std::uint32_t last_parsed_ = 0;
  capture::clock::Instant stall_since_;
};

}  // namespace quorin::screen_sound
