#include <pthread.h>

#include <algorithm>

#include "base/log.h"
#include "src/screen_encoder/control.h"
#include "src/screen_encoder/encoder_log.h"

namespace quorin::screen_encoder {

namespace {

constexpr auto kProbeStep = std::chrono::milliseconds(1);
constexpr auto kFirstProbeLimit = std::chrono::milliseconds(3000);
constexpr auto kSwapProbeLimit = std::chrono::milliseconds(250);

std::string step_text(const LadderStep& step) {
  return std::to_string(step.width) + "×" + std::to_string(step.height) + "@" + std::to_string(step.fps);
}

// The job is left to finish alone: it sees its stop flag and its result has nowhere to go.
void abandon(EncoderControl& control) {
  if (!control.job) return;
  control.job->stop->store(true);
  if (control.job->thread.joinable()) control.job->thread.detach();
  control.job.reset();
}

void drop_stale_prepared(EncoderControl& control) {
  if (control.slot.prepared && control.slot.ready_for != current_target(control)) control.slot.prepared.reset();
}

std::int64_t micros(clock::Duration d) { return std::chrono::duration_cast<std::chrono::microseconds>(d).count(); }

// Gives the staged frame once and waits, every millisecond, for a key unit within the limit.
std::expected<std::vector<AccessUnit>, std::string> probe(const EncoderControl& control, EncoderPipeline& candidate,
                                                          clock::Instant started, std::chrono::milliseconds limit,
                                                          std::uint64_t timestamp_us) {
  auto halted = [&]() -> std::optional<std::string> {
    if (control.stop.set()) return "проба кодировщика остановлена";
    if (clock::now() - started >= limit) return "проба кодировщика превысила " + std::to_string(limit.count()) + " мс";
    return std::nullopt;
  };
  bool accepted = false;
  while (true) {
    if (auto why = halted()) return std::unexpected(*why);
    if (!accepted) {
      auto submitted = submit_frame(candidate, timestamp_us);
      if (!submitted) return std::unexpected(submitted.error());
      accepted = *submitted;
    }
    auto units = take_output_units(candidate);
    if (!units) return std::unexpected(units.error());
    if (auto why = halted()) return std::unexpected(*why);
    if (std::any_of(units->begin(), units->end(), [](const AccessUnit& u) { return u.key; })) return units;
    if (idr_overdue(candidate)) return std::unexpected(kNoIdr);
    clock::sleep_for(kProbeStep);
  }
}

}  // namespace

EncoderControl::~EncoderControl() { abandon(*this); }

std::expected<std::unique_ptr<EncoderPipeline>, std::string> prepare_on_worker(h264::Adapter& device,
                                                                               const EncoderParams& params,
                                                                               const std::atomic<bool>& stop) {
  return build_pipeline(device, params, &stop);
}

void prepare_thread_main(std::shared_ptr<std::atomic<bool>> stop, std::shared_ptr<h264::Adapter> device,
                         EncoderParams params, std::shared_ptr<PrepareChannel> channel) {
  if (stop->load()) return;
  const auto started = clock::now();
  PrepareResult result = std::unexpected(std::string(kPrepareStopped));
  if (!stop->load()) {
    auto pipeline = prepare_on_worker(*device, params, *stop);
    if (!pipeline) {
      result = std::unexpected(pipeline.error());
    } else if (!stop->load()) {
      result = Prepared{std::move(*pipeline), clock::now() - started};
    }
  }
  std::lock_guard lock(channel->mutex);
  channel->result.emplace(std::move(result));
}

void record_refusal(EncoderControl& control, const LadderStep& step) {
  Backoff& entry = control.backoff[key_of(step)];
  entry.refusals = std::min<std::uint32_t>(entry.refusals + 1, 6);
  const std::int64_t seconds = std::min<std::int64_t>(15LL << entry.refusals, 60);
  entry.until = clock::now() + std::chrono::seconds(seconds);
}

void reject_transition(EncoderControl& control, const LadderStep& step, const std::string& message) {
  logger()->warn("[показ·кодер] отказ перехода {}: {}; старый поток сохранён", step_text(step), message);
  if (control.active) {
    record_refusal(control, step);
    const LadderStep running = step_of(*control.active);
    auto at = std::find(control.ladder.begin(), control.ladder.end(), running);
    control.ladder_index = at == control.ladder.end() ? 0 : static_cast<std::size_t>(at - control.ladder.begin());
    clear_timers(control);
  }
  drop_stale_prepared(control);
}

std::optional<std::pair<LadderStep, std::string>> accept_prepared(PreparedSlot& slot, PrepareResult result,
                                                                  const LadderStep& current_target) {
  slot.in_flight = false;
  if (!result) return std::make_pair(slot.requested, result.error());
  if (slot.requested != current_target) return std::nullopt;
  slot.prepared = std::move(*result);
  slot.ready_for = slot.requested;
  return std::nullopt;
}

void poll_prepare_thread(EncoderControl& control) {
  if (control.stop.set()) {
    abandon(control);
    control.slot.prepared.reset();
    control.slot.in_flight = false;
    return;
  }
  if (control.job && control.job->channel->finished.load()) {
    // The flag is the thread's last act, so this join returns at once.
    control.job->thread.join();
    PrepareResult result = std::unexpected(std::string("поток подготовки кодера не вернул результат"));
    {
      auto& channel = *control.job->channel;
      std::lock_guard lock(channel.mutex);
      if (channel.crashed) {
        result = std::unexpected(std::string("поток подготовки кодера аварийно завершился"));
      } else if (channel.result) {
        result = std::move(*channel.result);
      }
    }
    control.job.reset();
    if (auto refused = accept_prepared(control.slot, std::move(result), current_target(control))) {
      reject_transition(control, refused->first, refused->second);
    }
  }
  drop_stale_prepared(control);
}

void start_prepare_thread(EncoderControl& control, const std::shared_ptr<h264::Adapter>& device) {
  poll_prepare_thread(control);
  if (control.stop.set()) return;
  const LadderStep target = current_target(control);
  if (control.slot.prepared) {
    if (control.slot.ready_for == target) return;
    control.slot.prepared.reset();
  }
  if (!control.active || control.slot.in_flight || target == step_of(*control.active)) return;
  control.slot.in_flight = true;
  control.slot.requested = target;
  const EncoderParams params{target.width, target.height, target.fps, control.target_bitrate};
  PrepareJob job{std::make_shared<PrepareChannel>(), std::make_shared<std::atomic<bool>>(false), {}};
  try {
    clock::Participant participant;
    job.thread = std::thread(
        [stop = job.stop, device, params, channel = job.channel, participant = std::move(participant)]() mutable {
          participant.enter();
          pthread_setname_np(pthread_self(), std::string(kPrepareThreadName).substr(0, 15).c_str());
          try {
            prepare_thread_main(stop, device, params, channel);
          } catch (...) {
            std::lock_guard lock(channel->mutex);
            channel->crashed = true;
          }
          channel->finished.store(true);
          clock::poke();
        });
  } catch (const std::system_error& error) {
    control.slot.in_flight = false;
    reject_transition(control, target, std::string("поток подготовки кодера: ") + error.what());
    return;
  }
  control.job.emplace(std::move(job));
}

Outcome swap(EncoderControl& control, const std::shared_ptr<h264::Adapter>& device, const Nv12Frame& frame,
             std::uint64_t timestamp_us) {
  const auto started = clock::now();
  const bool running = control.active != nullptr;
  const auto limit = running ? kSwapProbeLimit : kFirstProbeLimit;
  const LadderStep target = current_target(control);
  const LadderStep step{frame.width, frame.height, target.fps};
  std::unique_ptr<EncoderPipeline> candidate;
  std::optional<clock::Duration> prepared_took;
  std::string failure;
  if (running) {
    prepared_took = control.slot.prepared->took;
    candidate = std::move(control.slot.prepared->pipeline);
    control.slot.prepared.reset();
  } else {
    auto built = build_pipeline(*device, {frame.width, frame.height, target.fps, control.target_bitrate});
    if (!built) return std::unexpected(built.error());
    candidate = std::move(*built);
  }
  std::vector<AccessUnit> passed;
  bool ok = false;
  if (auto done =
          set_bitrate(*candidate->encoder, effective_bitrate(control, step.fps, clock::now()), control.target_bitrate);
      !done) {
    failure = done.error();
  } else {
    stage_source(*candidate, frame.bytes);
    if (!candidate->idr_requested_at) candidate->idr_requested_at = clock::now();
    auto probed = probe(control, *candidate, started, limit, timestamp_us);
    if (probed) {
      passed = std::move(*probed);
      ok = true;
    } else {
      failure = probed.error();
    }
  }
  if (ok) {
    for (auto& unit : passed) candidate->encoder->pending_units.push_back(std::move(unit));
    if (control.active) control.total_dropped += control.active->encoder->dropped_frames;
    candidate->encoder->events->set_wake(control.wake_sender);
    control.active = std::move(candidate);
    if (prepared_took) {
      logger()->info("[показ·кодер] переход {}: подготовка {} мкс в фоне, подмена {} мкс на потоке захвата",
                     step_text(step), micros(*prepared_took), micros(clock::now() - started));
    }
    return {};
  }
  candidate.reset();
  if (!running) return std::unexpected(failure);
  if (control.active->idr_requested_at) *control.active->idr_requested_at += clock::now() - started;
  reject_transition(control, step, failure);
  return {};
}

}  // namespace quorin::screen_encoder
