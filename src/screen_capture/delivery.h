#pragma once
// Frames to the page: one binary message per frame with a 28-byte little-endian header (width,
// height, sequence, payload length, capture time in microseconds, format), at most six messages
// outstanding under the page's acknowledgements; a page silent with a full queue for 2 s, or 30
// refused sends in a row, stop the capture.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>

#include "platform/capture/clock.h"
#include "platform/capture/processor.h"
#include "platform/shell/page_channel.h"
#include "src/screen_capture/states.h"
#include "src/screen_capture/stats.h"

namespace quorin::screen_capture {

inline constexpr std::size_t kHeaderBytes = 28;
inline constexpr std::uint32_t kMaxInFlight = 6;
inline constexpr std::uint32_t kSendFailuresToStop = 30;
inline constexpr auto kPageSilenceLimit = std::chrono::seconds(2);

// Where the messages go: true when the page's channel took the message. The page's stream channel
// in the program (to_page); a test may refuse single messages.
using FrameSink = std::function<bool(shell::Bytes message)>;
FrameSink to_page(shell::PageChannel channel);

struct FrameBridge {
  capture::clock::Instant quiet_since;
  std::shared_ptr<PageQueue> queue;
  std::shared_ptr<std::atomic<bool>> dead;
  FrameSink channel;
  std::uint32_t last_parsed = 0;
  std::uint32_t sequence = 0;
  std::uint32_t send_failures = 0;
};

// A frame's message before its header: the header's room, then `payload_bytes` for the caller to
// fill, so the payload is written once, in place. Its bytes may be an earlier message's, handed
// back after the page read it: the caller writes over all of them.
shell::Bytes frame_message(std::size_t payload_bytes);
std::span<std::uint8_t> payload_of(shell::Bytes& message);

struct FrameToSend {
  shell::Bytes message;  // from frame_message, its payload written
  capture::Size size;
  std::uint64_t capture_time_us = 0;
  capture::PixelFormat format = capture::PixelFormat::bgra;
};

void deliver_frame(FrameBridge& bridge, CaptureStats& stats, FrameToSend frame);

}  // namespace quorin::screen_capture
