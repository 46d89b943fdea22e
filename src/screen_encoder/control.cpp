#include "src/screen_encoder/control.h"

#include <algorithm>

#include "base/log.h"
#include "src/screen_encoder/encoder_log.h"

namespace quorin::screen_encoder {

namespace {

// What the capture must produce now: a prepared pipeline's step, else the running one's, else the target.
LadderStep answer(const EncoderControl& control) {
  const LadderStep target = current_target(control);
  if (control.slot.prepared && control.slot.ready_for == target) return control.slot.ready_for;
  if (control.active) return step_of(*control.active);
  return target;
}

Outcome feed(EncoderControl& control, const Nv12Frame& frame, std::uint64_t timestamp_us) {
  const auto now = clock::now();
  control.frame_times.push_back(now);
  while (!control.frame_times.empty() && now - control.frame_times.front() >= std::chrono::seconds(1)) {
    control.frame_times.pop_front();
  }
  apply_bitrate(control);
  stage_source(*control.active, frame.bytes);
  if (auto submitted = submit_frame(*control.active, timestamp_us); !submitted) {
    return std::unexpected(submitted.error());
  }
  return adapt_source(control);
}

bool same_size(const EncoderPipeline& pipeline, const Nv12Frame& frame) {
  return pipeline.encoder->params.width == frame.width && pipeline.encoder->params.height == frame.height;
}

}  // namespace

LadderStep step_of(const EncoderPipeline& pipeline) {
  const EncoderParams& p = pipeline.encoder->params;
  return {p.width, p.height, p.fps};
}

std::unique_ptr<EncoderControl> new_control(std::shared_ptr<ShareSink> sink, std::uint32_t fps, StopFlags stop) {
  auto control = std::make_unique<EncoderControl>();
  const std::uint32_t rate = std::max(1u, fps);
  control->ladder = build_ladder(1920, 1080, 1920, rate);
  control->ladder_source_width = 1920;
  control->ladder_source_height = 1080;
  control->target_bitrate = sink->starting_bitrate();
  control->sink = std::move(sink);
  control->stop = std::move(stop);
  return control;
}

std::expected<LadderStep, std::string> configure_source(EncoderControl& control, std::uint32_t width,
                                                        std::uint32_t height, std::uint32_t max_side,
                                                        std::uint32_t fps) {
  rebuild_ladder(control, width, height, max_side, std::max(1u, fps));
  poll_consumer(control);
  if (auto done = adapt_source(control); !done) return std::unexpected(done.error());
  poll_prepare_thread(control);
  return answer(control);
}

bool transition_ready(EncoderControl& control, const std::shared_ptr<h264::Adapter>& device, std::uint32_t width,
                      std::uint32_t height, std::uint32_t fps) {
  start_prepare_thread(control, device);
  const LadderStep wanted{width, height, fps};
  if (!control.active) return true;
  return answer(control) == wanted && wanted != step_of(*control.active);
}

void set_wake_sender(EncoderControl& control, std::function<void()> sender) {
  control.wake_sender = std::move(sender);
  if (control.active) control.active->encoder->events->set_wake(control.wake_sender);
}

Outcome drive(EncoderControl& control, const std::shared_ptr<h264::Adapter>& device, const Nv12Frame& frame,
              std::uint64_t timestamp_us) {
  poll_consumer(control);
  if (auto done = adapt_source(control); !done) return done;
  start_prepare_thread(control, device);
  const LadderStep target = current_target(control);
  if (!control.active) {
    if (auto done = swap(control, device, frame, timestamp_us); !done) return done;
    return adapt_source(control);
  }
  const bool prepared_waits = control.slot.prepared.has_value();
  if (same_size(*control.active, frame) && (!prepared_waits || control.active->encoder->params.fps == target.fps)) {
    return feed(control, frame, timestamp_us);
  }
  const EncoderPipeline* prepared = prepared_waits ? control.slot.prepared->pipeline.get() : nullptr;
  if (prepared != nullptr && same_size(*prepared, frame) && prepared->encoder->params.fps == target.fps) {
    const EncoderPipeline* before = control.active.get();
    if (auto done = swap(control, device, frame, timestamp_us); !done) return done;
    if (control.active.get() != before) return adapt_source(control);
  }
  if (same_size(*control.active, frame)) return feed(control, frame, timestamp_us);
  return {};  // between two sizes
}

Outcome idle_tick(EncoderControl& control, std::uint64_t timestamp_us) {
  poll_consumer(control);
  if (auto done = adapt_source(control); !done) return done;
  if (control.bitrate_factor != 1.0) apply_bitrate(control);
  if (control.active) {
    EncoderPipeline& active = *control.active;
    if (idr_overdue(active)) return std::unexpected(kNoIdr);
    const std::uint32_t fps = std::max(1u, active.encoder->params.fps);
    const auto interval = fps == 1 ? std::chrono::microseconds(1'000'000) : std::chrono::microseconds(1'000'000 / fps);
    if (clock::now() - active.last_submit >= interval) {
      if (auto submitted = submit_frame(active, timestamp_us); !submitted) return std::unexpected(submitted.error());
    }
  }
  return adapt_source(control);
}

void poll_consumer(EncoderControl& control) {
  const ShareSink::Poll polled = control.sink->poll();
  control.viewer_ceiling_active = polled.ceiling_active;
  if (polled.keyframe_requested && control.active && !control.active->idr_requested_at) {
    const EncoderParams& p = control.active->encoder->params;
    logger()->info("[показ·кодер] просьба IDR: {}×{}, цель {}", p.width, p.height, control.target_bitrate);
    control.active->idr_requested_at = clock::now();
  }
  if (polled.has_rate) {
    control.target_bitrate = polled.rate;
    apply_bitrate(control);
  }
}

void apply_bitrate(EncoderControl& control) {
  if (!control.active) return;
  ScreenEncoder& encoder = *control.active->encoder;
  const std::uint32_t mean = effective_bitrate(control, encoder.params.fps, clock::now());
  if (auto done = set_bitrate(encoder, mean, control.target_bitrate); !done) {
    logger()->warn("[показ·кодер] {}", done.error());
  }
}

std::uint32_t effective_bitrate(EncoderControl& control, std::uint32_t fps, clock::Instant now) {
  std::int64_t count_1s = 0, count_500ms = 0, count_250ms = 0, count_100ms = 0;
  for (const auto at : control.frame_times) {
    const auto age = now - at;
    if (age < std::chrono::seconds(1)) ++count_1s;
    if (age < std::chrono::milliseconds(500)) ++count_500ms;
    if (age < std::chrono::milliseconds(250)) ++count_250ms;
    if (age < std::chrono::milliseconds(100)) ++count_100ms;
  }
  // Signed: with no entry at all the differences are negative, never a wrapped huge count.
  std::int64_t rate = 0;
  if (count_100ms * 10 >= 50 && static_cast<double>(count_100ms * 10) > 1.6 * static_cast<double>(count_1s)) {
    rate = count_100ms * 10;
  } else {
    rate = std::max({count_1s, 2 * (count_500ms - 1), 4 * (count_250ms - 1), std::int64_t{0}});
  }
  const std::int64_t threshold = control.bitrate_factor == 1.0 ? 8 : 6;
  if (rate < threshold || count_500ms * 2 < threshold) {
    control.bitrate_factor = 1.0;
  } else {
    const double candidate = std::clamp(static_cast<double>(fps) / static_cast<double>(rate), 1.0, 2.5);
    if (candidate == 1.0) {
      control.bitrate_factor = 1.0;
    } else if (candidate < 0.98 * control.bitrate_factor || candidate > 1.1 * control.bitrate_factor) {
      control.bitrate_factor = candidate;
    }
  }
  const double value = std::clamp(static_cast<double>(control.target_bitrate) * control.bitrate_factor, 0.0,
                                  static_cast<double>(kMaxBitrate));
  return static_cast<std::uint32_t>(value);
}

std::expected<std::vector<AccessUnit>, std::string> take_output_units(EncoderPipeline& pipeline) {
  if (auto done = collect_output(*pipeline.encoder); !done) return std::unexpected(done.error());
  std::vector<AccessUnit> units(std::make_move_iterator(pipeline.encoder->pending_units.begin()),
                                std::make_move_iterator(pipeline.encoder->pending_units.end()));
  pipeline.encoder->pending_units.clear();
  for (const AccessUnit& unit : units) {
    if (!unit.key) continue;
    if (pipeline.idr_requested_at) {
      const auto waited =
          std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - *pipeline.idr_requested_at);
      logger()->info("[показ·кодер] IDR после просьбы: {} мс, {} байт", waited.count(), unit.bytes.size());
    }
    pipeline.idr_requested_at.reset();
    pipeline.idr_commanded_at.reset();
  }
  return units;
}

std::uint64_t dropped_total(const EncoderControl& control) {
  return control.total_dropped + (control.active ? control.active->encoder->dropped_frames : 0);
}

}  // namespace quorin::screen_encoder
