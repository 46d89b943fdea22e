#include <algorithm>
#include <limits>

#include "base/log.h"
#include "src/screen_encoder/control.h"
#include "src/screen_encoder/encoder_log.h"

namespace quorin::screen_encoder {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr double kCostDown = 0.03;
constexpr double kCostUp = 0.045;

std::uint64_t cost(const LadderStep& step, double factor) {
  const double value = static_cast<double>(step.width) * step.height * step.fps * factor;
  if (!(value > 0)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<std::uint64_t>::max())) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return static_cast<std::uint64_t>(value);
}

bool backed_off(const EncoderControl& control, const LadderStep& step, clock::Instant now) {
  auto at = control.backoff.find(key_of(step));
  return at != control.backoff.end() && at->second.until > now;
}

// One decision about the window; false only when an overshoot finds no lower step.
bool decide(EncoderControl& c, clock::Instant now) {
  const auto age = now - *c.window_started_at;
  const std::int64_t age_us =
      std::min<std::int64_t>(std::chrono::duration_cast<std::chrono::microseconds>(age).count(), 1'000'000);
  std::uint64_t total_bytes = 0;
  std::uint64_t recent_bytes = 0;
  std::uint64_t peak = c.target_bitrate;
  for (const WindowEntry& entry : c.window) {
    total_bytes += entry.bytes;
    if (now - entry.at < milliseconds(200)) recent_bytes += entry.bytes;
    peak = std::max<std::uint64_t>(peak, entry.target);
  }
  const std::uint64_t out = age_us <= 0 ? 0 : total_bytes * 8 * 1'000'000 / static_cast<std::uint64_t>(age_us);
  const std::uint64_t target = c.target_bitrate;
  const std::uint64_t oldest = c.window.front().target;
  if (target * 100 > oldest * 103 && out <= 2 * peak) {
    c.overshoot_since.reset();
    c.recovery_since.reset();
    return true;
  }
  const bool gross = out > 2 * peak;
  if (c.last_change_at) {
    if (now - *c.last_change_at < seconds(3)) return true;
    c.last_change_at.reset();
  }
  const LadderStep current = c.ladder[c.ladder_index];
  const bool lower_exists = c.ladder_index + 1 < c.ladder.size();
  if (out * 10 >= target * 8 && c.viewer_ceiling_active && cost(current, kCostDown) > target && lower_exists &&
      age >= seconds(1)) {
    if (!c.cost_since) c.cost_since = now;
    if (now - *c.cost_since >= milliseconds(1500)) {
      std::size_t next = c.ladder.size() - 1;
      for (std::size_t i = c.ladder_index + 1; i < c.ladder.size(); ++i) {
        if (cost(c.ladder[i], kCostDown) <= target) {
          next = i;
          break;
        }
      }
      for (std::size_t i = c.ladder_index; i < next; ++i) c.left_at[key_of(c.ladder[i])] = c.target_bitrate;
      c.ladder_index = next;
      c.last_change_at = now;
      c.cost_since.reset();
      c.overshoot_since.reset();
      c.recovery_since.reset();
      logger()->warn("[показ·кодер] адаптация источника: ступень {} по цене, потолок зрителя {}", c.ladder_index,
                     target);
      return true;
    }
  } else {
    c.cost_since.reset();
  }
  if (out * 10 > peak * 13) {
    c.recovery_since.reset();
    if (recent_bytes * 8 * 50 <= peak * 13) {
      c.overshoot_since.reset();
      return true;
    }
    if (!(age >= seconds(5) || c.ladder_index != 0 || gross)) return true;
    if (!c.overshoot_since) c.overshoot_since = now;
    if (now - *c.overshoot_since < milliseconds(1500)) return true;
    if (c.ladder_index != 0 && age < seconds(4)) return true;
    if (!lower_exists) return false;
    const LadderStep next = c.ladder[c.ladder_index + 1];
    if (backed_off(c, next, now)) return true;
    if (c.share_started_at && now - *c.share_started_at < seconds(5)) {
      c.backoff[key_of(current)].until = now + seconds(8);
    } else {
      record_refusal(c, current);
    }
    c.left_at[key_of(current)] = static_cast<std::uint32_t>(peak);
    c.last_change_at = now;
    c.overshoot_since.reset();
    ++c.ladder_index;
    logger()->warn("[показ·кодер] адаптация источника: ступень {}, выход {}, цель {}", c.ladder_index, out, peak);
    return true;
  }
  c.overshoot_since.reset();
  if (age < seconds(1) || c.ladder_index == 0) return true;
  const LadderStep up = c.ladder[c.ladder_index - 1];
  auto left = c.left_at.find(key_of(up));
  const bool room = left != c.left_at.end() && static_cast<double>(left->second) * 1.5 <= static_cast<double>(target);
  if (total_bytes == 0) {
    c.recovery_since.reset();
    return true;
  }
  const bool go = target * 4 > out * 5 || (!c.viewer_ceiling_active && room) ||
                  (c.viewer_ceiling_active && room && cost(up, kCostUp) <= target);
  if (!go || backed_off(c, up, now)) {
    c.recovery_since.reset();
    return true;
  }
  if (!c.recovery_since) c.recovery_since = now;
  if (age >= seconds(5) && now - *c.recovery_since >= seconds(5)) {
    --c.ladder_index;
    c.last_change_at = now;
    logger()->info("[показ·кодер] восстановление источника: ступень {}", c.ladder_index);
  }
  return true;
}

}  // namespace

LadderStep current_target(const EncoderControl& control) {
  const LadderStep step = control.ladder[std::min(control.ladder_index, control.ladder.size() - 1)];
  if (control.active && backed_off(control, step, clock::now())) return step_of(*control.active);
  return step;
}

void clear_timers(EncoderControl& control) {
  control.overshoot_since.reset();
  control.recovery_since.reset();
  control.last_change_at.reset();
  control.cost_since.reset();
}

void rebuild_ladder(EncoderControl& control, std::uint32_t width, std::uint32_t height, std::uint32_t max_side,
                    std::uint32_t fps) {
  auto ladder = build_ladder(width, height, max_side, fps);
  if (width == control.ladder_source_width && height == control.ladder_source_height && ladder == control.ladder) {
    return;
  }
  control.ladder = std::move(ladder);
  control.ladder_source_width = width;
  control.ladder_source_height = height;
  control.ladder_index = 0;
  control.backoff.clear();
  control.left_at.clear();
  control.window.clear();
  clear_timers(control);
}

Outcome adapt_source(EncoderControl& control) {
  if (!control.active) return {};
  auto units = take_output_units(*control.active);
  if (!units) return std::unexpected(units.error());
  for (AccessUnit& unit : *units) {
    EncoderPipeline& pipeline = *control.active;
    const EncoderParams& p = pipeline.encoder->params;
    const auto now = clock::now();
    if (pipeline.timestamp_offset_us < 0) {
      if (!unit.key) continue;
      const std::int64_t interval = 1'000'000 / std::max(1u, p.fps);
      pipeline.timestamp_offset_us =
          std::max<std::int64_t>(control.last_delivered_us + interval - unit.timestamp_us, 0);
      if (!control.share_started_at) control.share_started_at = now;
      control.window.clear();
      control.window_started_at = now;
      clear_timers(control);
      logger()->info("[показ·кодер] переход на IDR: {}×{}@{}, {} байт, цель {}", p.width, p.height, p.fps,
                     unit.bytes.size(), control.target_bitrate);
    }
    control.window.push_back({now, unit.bytes.size(), control.target_bitrate});
    while (now - control.window.front().at >= seconds(1)) control.window.pop_front();
    bool flag = true;
    if (now - *control.window_started_at >= milliseconds(300)) flag = decide(control, now);
    control.sink->set_keyframe_flag(flag);
    unit.timestamp_us += pipeline.timestamp_offset_us;
    control.last_delivered_us = unit.timestamp_us;
    control.sink->deliver(unit, p.width, p.height);
  }
  return {};
}

}  // namespace quorin::screen_encoder
