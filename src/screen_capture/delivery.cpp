#include "src/screen_capture/delivery.h"

#include "base/log.h"
#include "platform/shell/spent_bytes.h"

namespace quorin::screen_capture {

namespace {

void put32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void put64(std::uint8_t* at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

FrameSink to_page(shell::PageChannel channel) {
  return [channel = std::move(channel)](shell::Bytes message) { return channel.push(std::move(message)).has_value(); };
}

shell::Bytes frame_message(std::size_t payload_bytes) { return shell::reused_bytes(kHeaderBytes + payload_bytes); }

std::span<std::uint8_t> payload_of(shell::Bytes& message) { return std::span(message).subspan(kHeaderBytes); }

void deliver_frame(FrameBridge& bridge, CaptureStats& stats, FrameToSend frame) {
  PageQueue& queue = *bridge.queue;
  const std::uint32_t in_flight = queue.sent.load() - queue.parsed.load();
  if (in_flight < kMaxInFlight) {
    shell::Bytes message = std::move(frame.message);
    {
      StageTimer timer(stats, Stage::bridgeCopy);
      put32(message.data(), frame.size.width);
      put32(message.data() + 4, frame.size.height);
      put32(message.data() + 8, bridge.sequence);
      put32(message.data() + 12, static_cast<std::uint32_t>(message.size() - kHeaderBytes));
      put64(message.data() + 16, frame.capture_time_us);
      put32(message.data() + 24, static_cast<std::uint32_t>(frame.format));
    }
    ++bridge.sequence;
    bool accepted = false;
    // Counted before the page can see it, so its acknowledgement never runs ahead of the count.
    queue.sent.fetch_add(1);
    {
      StageTimer timer(stats, Stage::bridgeSend);
      accepted = bridge.channel(std::move(message));
    }
    if (accepted) {
      bridge.send_failures = 0;
      return;
    }
    queue.sent.fetch_sub(1);
    if (++bridge.send_failures >= kSendFailuresToStop) {
      log::to("app_lib")->warn("[показ] мост мёртв ({} отказов подряд) — захват останавливает сам себя",
                               kSendFailuresToStop);
      // Sending failed: its own stop reason, so the statistics do not say the bridge never stopped.
      queue.stop_reason.store(2);
      bridge.dead->store(true);
    }
    return;
  }
  queue.held_back.fetch_add(1);
  const std::uint32_t parsed = queue.parsed.load();
  const auto now = capture::clock::now();
  if (parsed != bridge.last_parsed) {
    bridge.last_parsed = parsed;
    bridge.quiet_since = now;
    return;
  }
  if (now - bridge.quiet_since < kPageSilenceLimit) return;
  log::to("app_lib")->warn("[показ] страница молчит {} с при полной очереди — захват останавливает сам себя", 2);
  queue.silent_ms.store(static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now - bridge.quiet_since).count()));
  queue.stop_reason.store(1);
  bridge.dead->store(true);
}

}  // namespace quorin::screen_capture
