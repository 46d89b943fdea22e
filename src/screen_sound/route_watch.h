#pragma once
// Which processes' sound the screen sound captures, decided before every route and checked at
// every stage: the request must still be current, the page must still take the stream, the owner
// guard must hold, and a whole-output capture is rebuilt when native voice takes or gives back the
// devices, with "route-changing" and "route-ready" told to the page.
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "src/screen_capture/sound_worker.h"
#include "src/screen_sound/capture.h"
#include "src/screen_sound/owner_guard.h"

namespace quorin::screen_sound {

inline constexpr char kEpochRevoked[] = "epoch-revoked";

// What the route watch reads of one screen-sound request.
struct RouteContext {
  std::optional<std::uint32_t> window_pid;
  std::optional<std::string> window_source_id;
  std::uint32_t page_engine_pid = 0;
  // Mutes (true) or unmutes the main page and answers the state read back; none leaves it alone.
  std::function<std::expected<bool, std::string>(bool mute)> page_mute;
  ScreenAudioStatusSink status;
  std::shared_ptr<screen_capture::SoundSlot> slot;
  std::uint64_t generation = 0;
  std::shared_ptr<screen_capture::SoundQueue> queue;
  std::shared_ptr<std::atomic<bool>> bridge_reset;
  OwnerEnvironment owner;
};

class RouteWatch final : public TargetSource {
 public:
  explicit RouteWatch(RouteContext context) : context_(std::move(context)) {}

  std::expected<LoopbackTarget, std::string> resolve() override;
  std::expected<void, std::string> on_stage(const std::string& stage, const LoopbackTarget& activated) override;

 private:
  std::expected<LoopbackTarget, std::string> watch(const std::string& stage);

  RouteContext context_;
  std::optional<CaptureOwnerWatch> record_;  // none: unresolved
};

}  // namespace quorin::screen_sound
