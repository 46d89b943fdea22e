#include "src/native_echo/echo_reference.h"

#include <pthread.h>

#include <cmath>
#include <limits>
#include <thread>

#include <spdlog/fmt/fmt.h>

#include "base/log.h"

namespace quorin::native_echo {
namespace {

constexpr auto kLogTarget = "app_lib::native_echo";
constexpr auto kRetry = std::chrono::seconds(30);
constexpr auto kStatsEvery = std::chrono::seconds(10);

auto log() { return quorin::log::to(kLogTarget); }

// Linux keeps the first 15 bytes of a thread's name: "quoval-echo-loopback-start" and "-stop".
void name_thread(const char* name) { pthread_setname_np(pthread_self(), name); }

void loopback_start_thread_main(std::promise<StartResult> result) {
  name_thread("quoval-echo-sta");
  result.set_value(audio_devices::loopback::start_loopback_capture(1, 4));
}

void loopback_stop_thread_main(audio_devices::loopback::LoopbackHandle handle) {
  name_thread("quoval-echo-sto");
  (void)handle;  // dropping it stops the capture and joins its thread
}

template <class T>
T increase(T now, const std::optional<AudioPathStats>& previous, T AudioPathStats::*field) {
  return previous ? now - (*previous).*field : now;
}

}  // namespace

EchoReference::EchoReference(rtc_binding::ProbeToken probe, std::unique_ptr<AudioPathAccess> audio_path, bool supported,
                             Clock::time_point now)
    : probe_(probe), audio_path_(std::move(audio_path)), supported_(supported), next_log_(now + kStatsEvery) {}

EchoReference::~EchoReference() { reset(); }

bool EchoReference::update_system_loopback(bool want, Clock::time_point now) {
  if (pending_ && pending_->wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    try {
      auto result = pending_->get();
      pending_.reset();
      if (!result) {
        retry_not_before_ = now + kRetry;
        log()->warn("[натив-эхо] loopback всего вывода не поднялся: {} — опора движка", result.error());
      } else {
        log()->info("[натив-эхо] loopback всего вывода поднят — опора по системе");
        live_.reset();
        live_.emplace(std::move(*result));
      }
    } catch (const std::future_error&) {
      pending_.reset();
      retry_not_before_ = now + kRetry;
    }
  }
  if (live_ && !live_->running()) {
    log()->warn("[натив-эхо] loopback всего вывода умер — опора движка, новый через {} с", 30);
    stop_system_loopback();
    retry_not_before_ = now + kRetry;
  }
  if (!want) {
    if (live_) {
      log()->info(
          "[натив-эхо] loopback всего вывода снят — опора не нужна (никого не слышно или подавление выключено)");
    }
    stop_system_loopback();
    return false;
  }
  if (live_ || pending_) return live_ && live_->running();
  if (retry_not_before_ && now < *retry_not_before_) return false;
  retry_not_before_.reset();
  std::promise<StartResult> promise;
  auto future = promise.get_future();
  try {
    std::thread(loopback_start_thread_main, std::move(promise)).detach();
    pending_ = std::move(future);
  } catch (const std::system_error& failure) {
    retry_not_before_ = now + kRetry;
    log()->warn("[натив-эхо] поток пуска loopback не создан: {}", failure.what());
  }
  return false;
}

void EchoReference::stop_system_loopback() {
  if (!live_) return;
  auto handle = std::move(*live_);
  live_.reset();
  try {
    std::thread(loopback_stop_thread_main, std::move(handle)).detach();
  } catch (const std::system_error&) {
    // the handle was moved into the failed thread's arguments and dropped here with them
  }
}

std::optional<EchoHeard> EchoReference::tick(const quorin::records::MicSettings& settings, bool anyone_audible,
                                             Clock::time_point now) {
  const bool watch = !settings.echo_cancellation && settings.echo_watch && !watch_fired_;
  bool is_live = false;
  if (settings.system_reference && anyone_audible && supported_) {
    is_live = update_system_loopback(settings.echo_cancellation || watch, now);
  } else {
    update_system_loopback(false, now);
  }
  const auto stats = audio_path_->stats();

  if (switches_seen_ && *switches_seen_ != stats.reference_switches) {
    delay_steps_ = 0;
    settled_ = false;
    measurement_.drop();
  }
  switches_seen_ = stats.reference_switches;

  if (stats.underrun_frames != last_underruns_ || stats.resyncs != last_resyncs_) {
    last_underruns_ = stats.underrun_frames;
    last_resyncs_ = stats.resyncs;
    if (settled_) {
      settled_ = false;
      delay_steps_ = 0;
      log()->info("[натив-эхо] кольцо опоры сдвинулось (недоборов {}, срезов {}) — запас причинности меряю заново",
                  stats.underrun_frames, stats.resyncs);
    }
  }

  const bool in_force = settings.echo_cancellation && is_live && stats.substitution_mode == 2;
  std::optional<Role> role;
  bool taps = false;
  std::uint32_t delay = 0;
  if (in_force) {
    if (!settled_) {
      role = Role::Causality;
      taps = anyone_audible;
    }
    delay = capture_delay_;
  } else {
    if (watch) {
      role = Role::Watch;
      taps = anyone_audible;
    }
    delay = settings.echo_cancellation && is_live ? capture_delay_ : 0;
  }
  const std::tuple selection{is_live, taps, delay};
  if (!selection_ || *selection_ != selection) {
    if (audio_path_->set_active(is_live, taps, delay, probe_)) {
      selection_ = selection;
      refusal_warned_ = false;
    } else if (!refusal_warned_) {
      refusal_warned_ = true;
      log()->warn("[натив-эхо] обёртка APM не приняла опору: движок сменился или закрыт");
    }
  }

  std::optional<EchoHeard> heard;
  if (!taps || !role || !selection_ || *selection_ != std::tuple{is_live, true, delay}) {
    if (measurement_.has_detectors()) measurement_.drop();
  } else if (auto finding = measurement_.measure(
                 *role, [&](bool render, std::span<float> buffer) { return audio_path_->pop_tap(render, buffer); });
             finding && !finding->empty) {
    if (*role == Role::Watch) {
      watch_fired_ = true;
      log()->warn("[натив-эхо] сторож: микрофон повторяет опору (задержка {} мс, z {:.1f}, слева {:.1f}{}{})",
                  finding->lag_ms, finding->z, finding->left_z, echo_label(finding->gain_db),
                  finding->fast ? ", быстрая ступень" : "");
      heard = EchoHeard{finding->gain_db, finding->lag_ms, finding->z};
    } else {
      adjust_capture_delay(finding->lag_ms, finding->z, finding->gain_db);
    }
  }

  aec_delay_known = stats.aec_delay_ms != std::numeric_limits<std::int32_t>::min();
  aec_delay_ms = stats.aec_delay_ms;
  capture_delay_in_force = stats.substitution_mode == 2 ? delay : 0;
  reference_mode = stats.substitution_mode;

  if (is_live && now >= next_log_) {
    next_log_ = now + kStatsEvery;
    if (log()->should_log(spdlog::level::info)) log_statistics(stats, delay);
    previous_stats_ = stats;
  }
  return heard;
}

void EchoReference::adjust_capture_delay(double lead, double z, std::optional<double> gain_db) {
  const double d = capture_delay_;
  double next = d;
  if (lead < 5.0) {
    next = std::ceil(d + 10.0 - lead);
  } else if (lead > 40.0 && capture_delay_ != 0) {
    next = std::ceil(std::max(d - (lead - 10.0), 0.0));
  }
  const auto proposed = static_cast<std::uint32_t>(std::min(std::clamp(next, 0.0, 4294967295.0), 170.0));
  ++delay_steps_;
  const auto label = echo_label(gain_db);
  if (delay_steps_ > 3 || proposed == capture_delay_) {
    settled_ = true;
    if (proposed > capture_delay_) {
      log()->warn(
          "[натив-эхо] опора по системе опережает эхо на {:.1f} мс (z {:.1f}{}) — запаса нет, а шаги подстройки "
          "кончились: задержка захвата остаётся {} мс",
          lead, z, label, capture_delay_);
    } else {
      log()->info("[натив-эхо] опора по системе опережает эхо на {:.1f} мс (z {:.1f}{}) — задержка захвата {} мс", lead,
                  z, label, capture_delay_);
    }
    return;
  }
  const auto line = fmt::format(
      "[натив-эхо] опора по системе опережает эхо на {:.1f} мс (z {:.1f}{}) — задержка захвата {} → {} мс, замер "
      "заново",
      lead, z, label, capture_delay_, proposed);
  if (proposed > capture_delay_) {
    log()->warn("{}", line);
  } else {
    log()->info("{}", line);
  }
  capture_delay_ = proposed;
}

void EchoReference::restart() {
  capture_delay_ = 0;
  delay_steps_ = 0;
  settled_ = false;
  watch_fired_ = false;
  measurement_.drop();
}

void EchoReference::reset() {
  if (audio_path_) audio_path_->set_active(false, false, 0, nullptr);
  selection_.reset();
  measurement_.drop();
  pending_.reset();
  live_.reset();
}

void EchoReference::log_statistics(const AudioPathStats& stats, std::uint32_t delay) {
  const char* mode = stats.substitution_mode == 2   ? "по системе"
                     : stats.substitution_mode == 1 ? "движка (ждёт loopback)"
                                                    : "выключена";
  const auto aec = stats.aec_delay_ms == std::numeric_limits<std::int32_t>::min()
                       ? std::string("—")
                       : fmt::format("{} мс", stats.aec_delay_ms);
  const auto erle = std::isfinite(stats.echo_return_loss_enhancement)
                        ? fmt::format("{:.1f} дБ", stats.echo_return_loss_enhancement)
                        : std::string("—");
  log()->info(
      "[натив-эхо] опора {}: подмена {} · движок {} · недоборов {} · срезов {} · откатов {} · кольцо {:.1f}–{:.1f} мс "
      "· задержка захвата {} мс ({:.1f} мс в линии) · AEC3 задержка {}, ERLE {} · отводы {}/{} кадров, пар {} · "
      "потерь отвода {}",
      mode, increase(stats.substituted_frames, previous_stats_, &AudioPathStats::substituted_frames),
      increase(stats.passthrough_frames, previous_stats_, &AudioPathStats::passthrough_frames),
      increase(stats.underrun_frames, previous_stats_, &AudioPathStats::underrun_frames),
      increase(stats.resyncs, previous_stats_, &AudioPathStats::resyncs),
      increase(stats.fallbacks, previous_stats_, &AudioPathStats::fallbacks), stats.min_lead_frames / 48.0,
      stats.max_lead_frames / 48.0, delay, stats.capture_delay_frames / 48.0, aec, erle, measurement_.capture_frames,
      measurement_.render_frames, measurement_.pairs_fed, stats.tap_overflows);
}

}  // namespace quorin::native_echo
