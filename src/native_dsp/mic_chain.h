// The control side of the program's own microphone processing: turns the page's voice settings
// into a processing request for libwebrtc's built-in module and a request for the capture
// post-processor, keeps the post-processor supplied with suppressor states, confirms the request
// with the module and is polled by the voice session for meters, gate and failures.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/native_voice_args.h"
#include "src/native_dsp/chain_shared.h"
#include "src/native_dsp/mic_event.h"

namespace quorin::native_dsp {

using Clock = std::chrono::steady_clock;
using quorin::records::DenoiseEngine;
using quorin::records::MicSettings;
using rtc_binding::AudioPathCounters;

// Clamps boost to 1..2 and the gate to -60..-42 dB (non-finite values take the defaults).
MicSettings clamp_settings(MicSettings settings);

class MicChain {
 public:
  // A chain whose processing the session does not own.
  MicChain(MicSettings settings, std::string device_id);
  // A chain that owns the microphone's processing for the call.
  static std::unique_ptr<MicChain> start(MicSettings settings, std::string device_id);
  MicChain(const MicChain&) = delete;
  MicChain& operator=(const MicChain&) = delete;
  ~MicChain();

  std::vector<MicEvent> apply_settings(MicSettings settings);
  std::vector<MicEvent> set_device(std::string device_id);
  std::vector<MicEvent> reopen_device(std::string device_id, std::vector<MicEvent> events);
  // Before the recording device is switched or restarted: the own gain is saved for the device in
  // use, then held off until `reopen_device`, and a request of a new generation is published.
  void begin_device_switch();
  void bind_runtime_probe(ProbeHandle probe);
  void publish_request();
  // Brings the request up to date and submits it to the audio-processing module.
  bool confirm_apm_request();
  std::vector<MicEvent> poll(Clock::time_point now, const AudioPathCounters& counters);

  void install_capture_post_processor();
  void uninstall_capture_post_processor();

  // The session's microphone and mute state, mirrored into the shared block.
  void set_capture(bool on, bool silenced);
  void set_meter_every(std::uint32_t polls);

  const std::shared_ptr<ChainShared>& shared() const { return shared_; }
  const MicSettings& settings() const { return settings_; }
  double gate_open_db() const { return gate_open_db_; }
  double gate_close_db() const { return gate_close_db_; }
  const std::vector<double>& level_history() const { return level_history_; }
  bool native_owned() const { return native_owned_; }
  std::uint64_t install_id() const { return install_id_; }
  std::string gate_key() const;
  std::uint32_t request_bits() const;
  std::optional<PostStatus> applied_status() const;

 private:
  void take_request_id();
  void update_engine();
  void renew_rnnoise();
  void reset_gate(Clock::time_point now);
  void save_device_gain(Clock::time_point now, bool forced);
  void load_device_gain();
  GateEvent gate_event() const;
  void renew_device(Clock::time_point now, std::vector<MicEvent>& events);
  void adapt_gate(double level_db, Clock::time_point now);
  void log_statistics(Clock::time_point now, const AudioPathCounters& counters);

  bool level_valid_ = false;
  double last_level_db_ = 0.0;
  std::vector<double> level_history_;
  double last_adapt_ms_ = -std::numeric_limits<double>::infinity();
  double gate_open_db_ = -45.0, gate_close_db_ = -48.0;
  std::uint32_t quiet_polls_ = 0;
  bool gate_adapted_ = false, gate_provisional_ = false;
  std::optional<GateEvent> last_gate_;
  std::string device_id_;
  std::optional<Clock::time_point> last_stats_log_, last_gain_save_;
  MicSettings settings_;
  std::optional<EngineEvent> last_engine_;
  std::shared_ptr<ChainShared> shared_;
  std::uint64_t poll_count_ = 0, install_id_ = 0;
  struct Bases {
    std::uint64_t frames = 0, apm_frames = 0, wrong_rate = 0;
    std::uint64_t post_ns = 0, apm_ns = 0, stats_frames = 0;
    std::uint64_t post_max_poll = 0, post_max_stats = 0, apm_max_stats = 0;
    bool checked = false;
  } bases_;
  std::uint64_t gain_lookup_generation_ = 0, request_id_ = 0, device_generation_ = 1;
  std::uint64_t rnnoise_generation_ = 0, deepfilter_generation_ = 0;
  const char* engine_failure_reason_ = nullptr;
  std::uint32_t meter_every_ = 0, stalled_polls_ = 0, slow_polls_ = 0;
  bool overload_reported_ = false, failure_reported_ = false, last_meter_silent_ = false;
  bool native_owned_ = false, deepfilter_wanted_ = false, deepfilter_active_ = false, deepfilter_slow_ = false;
};

// Body of a "df-build" thread: builds the engine from the model asset and hands it over if its
// generation is still wanted.
void deepfilter_build_thread(std::shared_ptr<ChainShared> shared, std::uint64_t generation);

// The id of the post-processor in the capture path (0: none).
std::uint64_t installed_post_processor();

// The next request id, 0 once the process-wide counter is exhausted.
std::uint64_t next_request_id();

}  // namespace quorin::native_dsp
