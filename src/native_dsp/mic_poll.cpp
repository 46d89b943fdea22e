// The chain's poll on the voice session's thread: meters, health checks, the DeepFilterNet
// fallback, the adaptive gate and the periodic statistics line.
#include <cmath>
#include <limits>

#include <spdlog/fmt/fmt.h>

#include "base/log.h"
#include "src/native_dsp/mic_chain.h"
#include "src/native_dsp/mic_memories.h"
#include "src/native_dsp/model_source.h"

namespace quorin::native_dsp {
namespace {

constexpr auto kPollLogTarget = "app_lib::native_dsp";
constexpr std::uint64_t kSlowFrameNs = 5'000'000;

double ms_since_clock_zero(Clock::time_point now) {
  static const Clock::time_point zero = Clock::now();
  return std::chrono::duration<double, std::milli>(now - zero).count();
}

const char* failure_reason(std::uint32_t code) {
  switch (code) {
    case kConfigUnstable:
      return "config-unstable";
    case kGenerationExhausted:
      return "generation";
    default:
      return "panic";
  }
}

}  // namespace

std::vector<MicEvent> MicChain::poll(Clock::time_point now, const AudioPathCounters& counters) {
  ChainShared& shared = *shared_;
  std::vector<MicEvent> events;
  save_device_gain(now, false);
  ++poll_count_;
  bases_.post_max_poll = std::max(bases_.post_max_poll, counters.post_processing_ns_max);
  bases_.post_max_stats = std::max(bases_.post_max_stats, counters.post_processing_ns_max);
  bases_.apm_max_stats = std::max(bases_.apm_max_stats, counters.processing_ns_max);
  const bool failed_now = shared.failed.load();

  if (meter_every_ != 0 && poll_count_ % meter_every_ == 0) {
    double peak_in = std::bit_cast<double>(shared.peak_in.exchange(0));
    const double peak_out = std::bit_cast<double>(shared.peak_out.exchange(0));
    double level = load_f64(shared.level);
    if (!shared.capture_on.load() || shared.capture_silenced.load()) peak_in = level = 0.0;
    const bool all_zero = peak_in == 0.0 && peak_out == 0.0 && level == 0.0;
    if (!(all_zero && last_meter_silent_)) {
      events.emplace_back(MeterEvent{shared.silent.load(), shared.processing_active.load(), shared.last_rate.load(),
                                     peak_in, peak_out, level});
    }
    last_meter_silent_ = all_zero;
  }

  if (poll_count_ % 2 == 0) {
    slow_polls_ = bases_.post_max_poll > kSlowFrameNs ? slow_polls_ + 1 : 0;
    bases_.post_max_poll = 0;
    if (slow_polls_ >= 3) {
      if (deepfilter_wanted_ && shared.deepfilter_running.load()) {
        deepfilter_slow_ = true;
        slow_polls_ = 0;
      } else if (!overload_reported_ && ((settings_.denoise && !failed_now) ||
                                         (native_owned_ && settings_.auto_gain_control && !failed_now))) {
        overload_reported_ = true;
        events.emplace_back(OverloadEvent{});
      }
    }

    if (!failure_reported_) {
      const auto frames = shared.frames.load(), wrong = shared.wrong_rate_frames.load();
      const auto frames_delta = frames - bases_.frames, wrong_delta = wrong - bases_.wrong_rate;
      const auto apm_delta = counters.capture_frames - bases_.apm_frames;
      const bool first = !bases_.checked;
      bases_ = {frames,
                counters.capture_frames,
                wrong,
                bases_.post_ns,
                bases_.apm_ns,
                bases_.stats_frames,
                bases_.post_max_poll,
                bases_.post_max_stats,
                bases_.apm_max_stats,
                true};
      std::string reason;
      if (shared.failed.load()) {
        reason = failure_reason(shared.failure_code.load());
      } else if (!first && wrong_delta >= 5 && wrong_delta * 2 >= frames_delta) {
        reason = fmt::format("rate:{}", shared.last_wrong_rate.load());
      } else if (install_id_ != 0 && installed_post_processor() == install_id_ && apm_delta >= 5 && frames_delta == 0) {
        if (++stalled_polls_ >= 3) reason = "stalled";
      } else {
        stalled_polls_ = 0;
      }
      if (!reason.empty()) {
        failure_reported_ = true;
        shared.fail();
        quorin::log::to(kPollLogTarget)->error("[натив-голос] цепочка микрофона отключилась: {}", reason);
        events.emplace_back(FailedEvent{reason});
      }
    }

    if (deepfilter_wanted_) {
      std::optional<std::string> build_error;
      {
        std::lock_guard b(shared.build_lock);
        build_error = std::move(shared.build_error);
        shared.build_error.reset();
      }
      auto log = quorin::log::to(kPollLogTarget);
      const char* reason = nullptr;
      if (build_error) {
        log->error("[натив-голос] DeepFilterNet снят, шумодав — RNNoise: {}", *build_error);
        reason = "model";
      } else if (shared.failed_engine_generation.load() == deepfilter_generation_) {
        log->error("[натив-голос] DeepFilterNet отказал на кадре, шумодав — RNNoise");
        reason = "runtime";
      } else if (deepfilter_slow_) {
        log->warn("[натив-голос] DeepFilterNet не успевает, шумодав — RNNoise");
        reason = "slow";
      }
      if (reason) {
        engine_failure_reason_ = reason;
        update_engine();
        publish_request();
      }
    }
    deepfilter_slow_ = false;

    const bool running = shared.deepfilter_running.load();
    if (running != deepfilter_active_) {
      deepfilter_active_ = running;
      if (settings_.denoise) {
        reset_gate(now);
        publish_request();
      }
    }

    if (settings_.denoise && settings_.denoise_engine == DenoiseEngine::deepfilter) {
      std::optional<EngineEvent> event;
      if (deepfilter_active_) {
        event = EngineEvent{1, nullptr};
      } else if (engine_failure_reason_) {
        event = EngineEvent{0, engine_failure_reason_};
      } else if (!model_source_registered()) {
        event = EngineEvent{0, "unavailable"};
      }
      if (event && event != last_engine_) {
        last_engine_ = event;
        events.emplace_back(*event);
      }
    } else {
      last_engine_.reset();
    }
  }

  if (poll_count_ % 5 == 0) {
    std::unique_ptr<quorin::denoise::RnnoiseState> retired_rnnoise;
    std::unique_ptr<DeepFilterEngine> retired_engine;
    {
      std::lock_guard c(shared.rnnoise_lock);
      retired_rnnoise = std::move(shared.retired_rnnoise);
    }
    {
      std::lock_guard b(shared.build_lock);
      retired_engine = std::move(shared.retired_engine);
    }
    if (const auto status = applied_status()) {
      bool tracked = true;
      if (!shared.capture_silenced.load() && shared.processing_active.load() && !shared.failed.load()) {
        const double w = 20.0 * std::log10(std::max(status->level, 0.00001));
        level_valid_ = true;
        last_level_db_ = w;
        if (level_history_.empty() && w <= -99.0) {
          tracked = false;
        } else {
          if (level_history_.size() >= 80) level_history_.erase(level_history_.begin());
          level_history_.push_back(w);
          if (settings_.gate_auto) adapt_gate(w, now);
        }
      }
      if (tracked) {
        if (settings_.gate_auto && level_history_.size() >= 80) {
          store_gate(gate_key(), GateMemory{level_history_, gate_open_db_, gate_adapted_, gate_provisional_, now});
        }
        const auto event = gate_event();
        const bool same =
            last_gate_ && last_gate_->open_db == event.open_db && last_gate_->adaptive == event.adaptive &&
            last_gate_->active == event.active &&
            ((!event.has_floor && !last_gate_->has_floor) ||
             (event.has_floor && last_gate_->has_floor && std::abs(event.floor_db - last_gate_->floor_db) < 1.0));
        if (!same) {
          last_gate_ = event;
          events.emplace_back(event);
        }
      }
    }
  }

  log_statistics(now, counters);
  return events;
}

void MicChain::adapt_gate(double level_db, Clock::time_point now) {
  const std::size_t n = level_history_.size();
  const auto floor = noise_floor(level_history_);
  std::optional<double> candidate;
  if (floor && n >= 16) {
    const double c = std::clamp(*floor + 9.0, -60.0, -42.0);
    if (n >= 80 || c <= gate_open_db_ - 6.0) candidate = c;
  }
  const double close = candidate ? std::max(*candidate - 3.0, std::min(*floor + 6.0, *candidate)) : gate_close_db_;
  const bool quiet = level_db <= candidate.value_or(gate_open_db_);
  quiet_polls_ = quiet ? (quiet_polls_ == UINT32_MAX ? quiet_polls_ : quiet_polls_ + 1) : 0;
  const double now_ms = ms_since_clock_zero(now);
  bool adapt = false;
  if (candidate && now_ms - last_adapt_ms_ >= 15000.0 && quiet_polls_ >= 2) {
    if (!gate_adapted_ || gate_provisional_) {
      adapt = std::abs(*candidate - gate_open_db_) >= 1.0 || std::abs(close - gate_close_db_) >= 1.0;
    } else {
      adapt = *candidate >= gate_open_db_ + 1.0 || *candidate <= gate_open_db_ - 6.0 ||
              (*candidate == gate_open_db_ && std::abs(close - gate_close_db_) >= 1.0);
    }
  }
  if (adapt) {
    gate_open_db_ = *candidate;
    last_adapt_ms_ = now_ms;
    gate_adapted_ = true;
    gate_provisional_ = n < 80;
    gate_close_db_ = close;
    quiet_polls_ = 0;
    publish_request();
  } else if (gate_provisional_ && n >= 80 && candidate && *candidate == gate_open_db_) {
    gate_provisional_ = false;
  }
}

void MicChain::log_statistics(Clock::time_point now, const AudioPathCounters& counters) {
  auto rebase = [&] {
    last_stats_log_ = now;
    bases_.post_ns = counters.post_processing_ns;
    bases_.apm_ns = counters.processing_ns;
    bases_.stats_frames = counters.capture_frames;
    bases_.post_max_stats = bases_.apm_max_stats = 0;
  };
  if (!last_stats_log_) return rebase();
  if (now - *last_stats_log_ < std::chrono::seconds(10)) return;
  auto log = quorin::log::to(kPollLogTarget);
  if (log->should_log(spdlog::level::info)) {
    const auto frames = std::max<std::uint64_t>(counters.capture_frames - bases_.stats_frames, 1);
    const auto floor = noise_floor(level_history_);
    // The floor in its optional form, a whole number keeping its ".0": Some(-70.0) or None.
    const double rounded = floor ? std::round(*floor * 10.0) / 10.0 : 0.0;
    const std::string floor_text = !floor                           ? "None"
                                   : rounded == std::trunc(rounded) ? fmt::format("Some({:.1f})", rounded)
                                                                    : fmt::format("Some({})", rounded);
    log->info(
        "[натив-голос] микрофон {} Гц (APM {} Гц): цепочка {} мкс/кадр (пик {}), APM {} мкс (пик {}); шумодав {} ({}), "
        "гейт {} {:.1f} дБ, фон {}, разрывов {}, чужих кадров {}",
        counters.capture_rate_hz, counters.processing_rate_hz,
        (counters.post_processing_ns - bases_.post_ns) / frames / 1000, bases_.post_max_stats / 1000,
        (counters.processing_ns - bases_.apm_ns) / frames / 1000, bases_.apm_max_stats / 1000,
        settings_.denoise && !shared_->failed.load() ? "true" : "false",
        deepfilter_active_ ? "DeepFilterNet" : "RNNoise", settings_.gate_auto ? "авто" : "ручной", gate_open_db_,
        floor_text, shared_->gaps.load(), shared_->wrong_rate_frames.load());
  }
  rebase();
}

}  // namespace quorin::native_dsp
