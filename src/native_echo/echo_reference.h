// The echo canceller's reference taken from a loopback of the whole system output: started and
// stopped on threads of their own, retried no sooner than 30 s after a failure, handed to the audio
// path with the taps and the capture delay, and measured for echo (watch, with the canceller off)
// or for the reference's lead over the echo (causality, with the system reference in force).
#pragma once

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <tuple>

#include "platform/audio_devices/loopback.h"
#include "records/native_voice_args.h"
#include "rtc_binding/audio_path.h"
#include "src/native_echo/echo_measurement.h"

namespace quorin::native_echo {

using Clock = std::chrono::steady_clock;
using rtc_binding::AudioPathStats;

// The audio-path controls the reference uses.
class AudioPathAccess {
 public:
  virtual ~AudioPathAccess() = default;
  virtual AudioPathStats stats() = 0;
  virtual TapFrame pop_tap(bool render, std::span<float> buffer) = 0;
  virtual bool set_active(bool substitute_reference, bool tap_frames, std::uint32_t capture_delay_ms,
                          rtc_binding::ProbeToken probe) = 0;
};

struct EchoHeard {
  std::optional<double> gain_db;
  double lag_ms = 0.0;
  double z = 0.0;
};

using StartResult = std::expected<audio_devices::loopback::LoopbackHandle, std::string>;

class EchoReference {
 public:
  EchoReference(rtc_binding::ProbeToken probe, std::unique_ptr<AudioPathAccess> audio_path, bool supported,
                Clock::time_point now = Clock::now());
  ~EchoReference();

  std::optional<EchoHeard> tick(const quorin::records::MicSettings& settings, bool anyone_audible,
                                Clock::time_point now);
  void restart();
  void reset();
  void adjust_capture_delay(double lead_ms, double z, std::optional<double> gain_db);

  // Status for the voice statistics.
  bool aec_delay_known = false;
  std::int32_t aec_delay_ms = 0;
  std::uint32_t capture_delay_in_force = 0;
  std::uint8_t reference_mode = 0;

  std::uint32_t capture_delay() const { return capture_delay_; }
  bool settled() const { return settled_; }
  bool live() const { return live_.has_value(); }
  bool start_pending() const { return pending_.has_value(); }
  const EchoMeasurement& measurement() const { return measurement_; }

 private:
  bool update_system_loopback(bool want, Clock::time_point now);
  void stop_system_loopback();
  void log_statistics(const AudioPathStats& stats, std::uint32_t delay);

  rtc_binding::ProbeToken probe_;
  std::unique_ptr<AudioPathAccess> audio_path_;
  bool supported_;
  std::optional<std::future<StartResult>> pending_;
  std::optional<audio_devices::loopback::LoopbackHandle> live_;
  std::optional<Clock::time_point> retry_not_before_;
  std::optional<std::tuple<bool, bool, std::uint32_t>> selection_;
  bool refusal_warned_ = false;
  std::uint32_t capture_delay_ = 0, delay_steps_ = 0;
  bool settled_ = false, watch_fired_ = false;
  std::optional<std::uint32_t> switches_seen_;
  std::uint64_t last_underruns_ = 0, last_resyncs_ = 0;
  EchoMeasurement measurement_;
  Clock::time_point next_log_;
  std::optional<AudioPathStats> previous_stats_;
};

// The audio path as the binding layer offers it.
std::unique_ptr<AudioPathAccess> binding_audio_path();

}  // namespace quorin::native_echo
