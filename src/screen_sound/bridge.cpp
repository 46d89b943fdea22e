#include "src/screen_sound/bridge.h"

#include "base/log.h"

namespace quorin::screen_sound {

namespace {
constexpr std::size_t kPendingCapacity = 2 * kChunkBytes;
}  // namespace

ScreenSoundBridge::ScreenSoundBridge(shell::PageChannel stream, std::shared_ptr<screen_capture::SoundQueue> queue,
                                     std::shared_ptr<std::atomic<bool>> reset)
    : stream_(std::move(stream)),
      queue_(std::move(queue)),
      reset_(std::move(reset)),
      stall_since_(capture::clock::now()) {
  pending_.reserve(kPendingCapacity);
}

void ScreenSoundBridge::push(std::span<const std::uint8_t> bytes) {
  if (reset_->exchange(false)) pending_.clear();
  if (queue_->dead.load()) {
    pending_.clear();
    return;
  }
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  if (pending_.size() < kChunkBytes) return;
  const std::uint32_t in_flight = queue_->sent.load() - queue_->parsed.load();
  if (in_flight < kMostInFlight) {
    // A failed send still counts: its missing acknowledgement ends the road in time.
    (void)stream_.push(std::move(pending_));
    queue_->sent.fetch_add(1);
    pending_ = {};
    pending_.reserve(kPendingCapacity);
    return;
  }
  queue_->dropped.fetch_add(1);
  pending_.clear();
  const std::uint32_t parsed = queue_->parsed.load();
  const auto now = capture::clock::now();
  if (parsed != last_parsed_) {
    last_parsed_ = parsed;
    stall_since_ = now;
  } else if (now - stall_since_ >= kBridgeStall) {
    queue_->silence_ms.store(
        static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - stall_since_).count()));
    queue_->dead.store(true);
    log::to("app_lib")->warn("[показ] мост звука молчит {} с при полной очереди — отправки прекращены", 2);
  }
}

}  // namespace quorin::screen_sound
