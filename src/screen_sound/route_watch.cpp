#include "src/screen_sound/route_watch.h"

#include "src/screen_capture/gate.h"
#include "src/screen_sound/bridge.h"

namespace quorin::screen_sound {

std::expected<LoopbackTarget, std::string> RouteWatch::resolve() { return watch("before-start"); }

std::expected<void, std::string> RouteWatch::on_stage(const std::string& stage, const LoopbackTarget& activated) {
  auto target = watch(stage);
  if (!target) return std::unexpected(target.error());
  if (*target != activated) return std::unexpected(kOwnerChanged);
  return {};
}

std::expected<LoopbackTarget, std::string> RouteWatch::watch(const std::string& stage) {
  auto& c = context_;
  if (screen_capture::capture_slot::current_generation(c.slot->gate) != c.generation) {
    return std::unexpected(kEpochRevoked);
  }
  if (c.queue->dead.load()) return std::unexpected(kBridgeSilence);
  if (!record_) {
    send_progress(c.status, kRouteChanging, stage, kRouteChangingText);
    const std::uint64_t epoch = c.owner.device_epoch();
    const bool odd = epoch % 2 == 1;
    bool confirmed = false;
    if (c.page_mute) {
      auto muted = c.page_mute(odd);
      if (!muted) return std::unexpected(muted.error());
      confirmed = *muted == odd;
    }
    auto checked = check_capture_owner(c.owner, c.page_engine_pid, c.window_pid.has_value(), c.window_pid.value_or(0),
                                       c.window_source_id, confirmed && odd, odd, epoch);
    if (!checked) return std::unexpected(checked.error());
    record_ = std::move(*checked);
  } else if (!record_->window_bound) {
    const std::uint64_t epoch = c.owner.device_epoch();
    if (epoch != record_->epoch || (epoch % 2 == 1) != record_->epoch_odd) {
      record_.reset();
      c.bridge_reset->store(true);
      return std::unexpected(kOwnerChanged);
    }
  }
  if (auto broken = recheck_capture_owner(c.owner, *record_)) {
    // A rebuild resolves the owner afresh.
    if (*broken == kOwnerChanged) {
      record_.reset();
      c.bridge_reset->store(true);
    }
    return std::unexpected(*broken);
  }
  if (stage == "route-ready") send_progress(c.status, kRouteReady, kRouteReady, kRouteReadyText);
  return record_->target;
}

}  // namespace quorin::screen_sound
