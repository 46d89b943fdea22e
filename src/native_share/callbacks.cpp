#include "src/native_share/callbacks.h"

#include <algorithm>
#include <limits>

namespace quorin::native_share {

namespace vs = rtc_binding::video_source;

namespace {

constexpr std::uint32_t kRateFloor = 150'000;

void lower_to(std::atomic<std::uint64_t>& cell, std::uint64_t value) {
  std::uint64_t seen = cell.load();
  while ((seen == 0 || seen > value) && !cell.compare_exchange_weak(seen, value)) {
  }
}

}  // namespace

ShareCallbacks::ShareCallbacks(ShareCells cells, std::uint32_t bitrate_cap, std::uint32_t initial_bitrate,
                               std::function<bool()> is_current)
    : cells_(std::move(cells)),
      cap_(std::max<std::uint32_t>(bitrate_cap, 500'000)),
      initial_bitrate_(initial_bitrate),
      is_current_(std::move(is_current)) {
  cells_.counters->target_bitrate.store(initial_bitrate);
}

void ShareCallbacks::frame_sink(const screen_encoder::AccessUnit& unit, std::uint32_t width, std::uint32_t height) {
  if (!is_current_()) return;
  std::lock_guard lock(cells_.source->mutex);
  if (!cells_.source->source) return;
  // Time 0 asks the source to stamp the unit with the present: the capture clock is not the
  // wall clock the source counts in.
  const bool accepted = vs::capture_frame(*cells_.source->source, {std::nullopt, unit.bytes, 0, width, height,
                                                                   !unit.key, rtc_binding::EncodedVideoCodec::H264});
  if (!accepted) {
    cells_.counters->rejected.fetch_add(1);
  } else if (unit.key) {
    cells_.counters->keyframes.fetch_add(1);
  }
}

std::uint32_t ShareCallbacks::decide(std::uint32_t ceiling) {
  const std::uint32_t bitrate = ceiling != 0 && ceiling < estimate_ ? ceiling : estimate_;
  cells_.unconstrained->store(last_raw_ == bitrate);
  cells_.counters->target_bitrate.store(bitrate);
  lower_to(cells_.counters->lowest_target, bitrate);
  return bitrate;
}

RateDecision ShareCallbacks::rate_poll() {
  std::lock_guard lock(cells_.source->mutex);
  if (!cells_.source->source) return {};
  const auto& source = *cells_.source->source;
  const bool keyframe = vs::take_keyframe_request(source);
  return decide_poll(keyframe, vs::take_rate_update(source));
}

RateDecision ShareCallbacks::decide_poll(bool keyframe, std::optional<rtc_binding::RateUpdate> update) {
  RateDecision out;
  out.keyframe = keyframe;
  if (keyframe) cells_.counters->keyframe_requests.fetch_add(1);
  std::uint32_t ceiling = cells_.viewer_ceiling->load();
  if (update && update->bitrate_bps > 1) {
    cells_.rate_generation->store(update->generation);
    last_raw_ = update->bitrate_bps;
    const auto saturated = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(update->bitrate_bps, std::numeric_limits<std::uint32_t>::max()));
    estimate_ = update->bitrate_bps < kRateFloor ? kRateFloor : std::min(saturated, cap_);
    has_rate_ = true;
    seen_ceiling_ = ceiling;
    out.bitrate = decide(ceiling);
  } else if (ceiling != seen_ceiling_) {
    seen_ceiling_ = ceiling;
    if (has_rate_) out.bitrate = decide(ceiling);
  }
  out.ceiling_active = has_rate_ && ceiling != 0 && ceiling < estimate_;
  if (out.ceiling_active) lower_to(cells_.counters->lowest_ceiling, ceiling);
  return out;
}

void ShareCallbacks::keyframe_flag(bool flag) {
  std::lock_guard lock(cells_.source->mutex);
  if (!cells_.source->source) return;
  vs::set_rate_controller_trusted(*cells_.source->source, cells_.rate_generation->load(),
                                  flag && cells_.unconstrained->load());
}

screen_encoder::ShareSink::Poll ShareCallbacks::poll() {
  const RateDecision decision = rate_poll();
  return {decision.bitrate.has_value(), decision.bitrate.value_or(0), decision.keyframe, decision.ceiling_active};
}

}  // namespace quorin::native_share
