#include "src/native_dsp/mic_chain.h"

#include <pthread.h>

#include <cmath>
#include <limits>
#include <system_error>
#include <thread>

#include <spdlog/fmt/fmt.h>

#include "base/log.h"
#include "base/owner_tickets.h"
#include "src/native_dsp/mic_memories.h"
#include "src/native_dsp/model_source.h"
#include "src/native_dsp/post_processor.h"

namespace quorin::native_dsp {
namespace {

namespace audio_track = rtc_binding::audio_track;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr auto kLogTarget = "app_lib::native_dsp";

std::atomic<std::uint64_t> request_counter{1};

// Whose post-processor the capture path runs: a chain's uninstall never removes a newer chain's.
OwnerTickets& installed() {
  static OwnerTickets tickets;
  return tickets;
}

bool processing_needed(const MicSettings& s) { return s.denoise || s.gate_on || s.boost > 1.01; }

}  // namespace

bool EngineEvent::operator==(const EngineEvent& other) const {
  const std::string_view a = reason ? reason : "", b = other.reason ? other.reason : "";
  return deepfilter == other.deepfilter && bool(reason) == bool(other.reason) && a == b;
}

void raise_peak(std::atomic<std::uint64_t>& peak, double value) {
  if (!(value > 0)) return;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  auto current = peak.load();
  while (bits > current && !peak.compare_exchange_weak(current, bits)) {
  }
}
double load_f64(const std::atomic<std::uint64_t>& bits) { return std::bit_cast<double>(bits.load()); }
void store_f64(std::atomic<std::uint64_t>& bits, double value) { bits.store(std::bit_cast<std::uint64_t>(value)); }

MicSettings clamp_settings(MicSettings s) {
  s.boost = std::isfinite(s.boost) ? std::clamp(s.boost, 1.0, 2.0) : 1.0;
  s.gate_db = std::isfinite(s.gate_db) ? std::clamp(s.gate_db, -60.0, -42.0) : -45.0;
  return s;
}

std::uint64_t next_request_id() {
  auto current = request_counter.load();
  while (current != kMax && !request_counter.compare_exchange_weak(current, current + 1)) {
  }
  return current == kMax ? 0 : current;
}

MicChain::MicChain(MicSettings settings, std::string device_id)
    : device_id_(std::move(device_id)), settings_(clamp_settings(settings)), shared_(std::make_shared<ChainShared>()) {
  level_history_.reserve(81);
  take_request_id();
  update_engine();
  reset_gate(Clock::now());
  publish_request();
}

std::unique_ptr<MicChain> MicChain::start(MicSettings settings, std::string device_id) {
  auto chain = std::make_unique<MicChain>(settings, std::move(device_id));
  chain->native_owned_ = true;
  chain->load_device_gain();
  chain->reset_gate(Clock::now());
  chain->publish_request();
  return chain;
}

MicChain::~MicChain() { uninstall_capture_post_processor(); }

void MicChain::take_request_id() {
  request_id_ = next_request_id();
  if (request_id_ == 0) shared_->fail();
}

std::uint32_t MicChain::request_bits() const {
  const bool failed = shared_->failed.load();
  std::uint32_t bits = 0;
  if (settings_.echo_cancellation) bits |= 1;
  if (settings_.noise_suppression && !(settings_.denoise && !failed)) bits |= 2;
  if (settings_.auto_gain_control) bits |= 4;
  if (settings_.auto_gain_control && native_owned_ && !failed) bits |= 8;
  return bits;
}

void MicChain::publish_request() {
  ChainShared& shared = *shared_;
  std::lock_guard e(shared.request_lock);
  ChainRequest& r = shared.request;
  if (r.sequence == kMax) {
    shared.fail();
    return;
  }
  const auto bits = request_bits();
  {
    std::lock_guard d(shared.gain_lock);
    r.gain_found = shared.gain_found;
    r.gain_db = shared.gain_db;
    r.gain_generation = shared.gain_generation;
  }
  r.boost = settings_.boost;
  r.gate_threshold_db = gate_open_db_;
  r.denoise = settings_.denoise;
  r.deepfilter_wanted = deepfilter_wanted_;
  r.gate_on = settings_.gate_on;
  r.valid = 1;
  ++r.sequence;
  r.request_id = request_id_;
  r.device_generation = device_generation_;
  r.rnnoise_generation = rnnoise_generation_;
  r.deepfilter_generation = deepfilter_generation_;
  r.bits = bits;
  r.native_owned = native_owned_;
  r.native_agc = (bits & 8) != 0;
}

bool MicChain::confirm_apm_request() {
  bool differs = false;
  {
    std::lock_guard e(shared_->request_lock);
    differs = request_bits() != shared_->request.bits;
  }
  if (differs) {
    take_request_id();
    publish_request();
  }
  const ProbeHandle* probe = shared_->bound_probe();
  if (!probe) return false;
  std::uint64_t id = 0;
  std::uint32_t bits = 0;
  {
    std::lock_guard e(shared_->request_lock);
    id = shared_->request.request_id;
    bits = shared_->request.bits;
  }
  return audio_track::submit_processing_request(bits, id, rtc_binding::runtime::probe_as_ptr(*probe));
}

void MicChain::bind_runtime_probe(ProbeHandle probe) {
  // Only the session's thread binds; the flag publishes the probe to the audio thread.
  if (shared_->probe_bound.load()) {
    shared_->fail();
    return;
  }
  shared_->probe = std::move(probe);
  shared_->probe_bound.store(true, std::memory_order_release);
}

std::vector<MicEvent> MicChain::apply_settings(MicSettings incoming) {
  const auto next = clamp_settings(incoming);
  const auto now = Clock::now();
  const MicSettings old = settings_;
  const bool renew = native_owned_ && (old.auto_gain_control != next.auto_gain_control || old.denoise != next.denoise ||
                                       (next.denoise && old.denoise_engine != next.denoise_engine) ||
                                       processing_needed(old) != processing_needed(next));
  save_device_gain(now, renew);
  take_request_id();
  settings_ = next;
  if (!old.denoise && next.denoise) renew_rnnoise();
  if (old.denoise_engine != next.denoise_engine || old.denoise != next.denoise) {
    engine_failure_reason_ = nullptr;
    last_engine_.reset();
  }
  update_engine();
  if (renew) {
    load_device_gain();
    reset_gate(now);
  } else if (old.denoise != next.denoise) {
    reset_gate(now);
  } else if (!next.gate_auto && (old.gate_auto || old.gate_db != next.gate_db)) {
    gate_open_db_ = next.gate_db;
    gate_close_db_ = next.gate_db - 3.0;
    gate_adapted_ = gate_provisional_ = false;
    quiet_polls_ = 0;
    last_adapt_ms_ = -std::numeric_limits<double>::infinity();
  }
  publish_request();
  return {gate_event()};
}

void MicChain::renew_device(Clock::time_point now, std::vector<MicEvent>& events) {
  if (device_generation_ == kMax) {
    shared_->fail();
    shared_->switching.store(false);
    return;
  }
  ++device_generation_;
  if (native_owned_) load_device_gain();
  if (settings_.denoise) {
    renew_rnnoise();
    if (deepfilter_wanted_) {
      deepfilter_wanted_ = false;
      update_engine();
    }
  }
  reset_gate(now);
  publish_request();
  const auto event = gate_event();
  last_gate_ = event;
  events.emplace_back(event);
  shared_->switching.store(false);
}

std::vector<MicEvent> MicChain::set_device(std::string device_id) {
  std::vector<MicEvent> events;
  if (device_id == device_id_) return events;
  const auto now = Clock::now();
  save_device_gain(now, true);
  take_request_id();
  device_id_ = std::move(device_id);
  renew_device(now, events);
  return events;
}

void MicChain::begin_device_switch() {
  save_device_gain(Clock::now(), true);
  shared_->switching.store(true);
  take_request_id();
  publish_request();
}

std::vector<MicEvent> MicChain::reopen_device(std::string device_id, std::vector<MicEvent> events) {
  if (device_id != device_id_) {
    for (auto& event : set_device(std::move(device_id))) events.push_back(std::move(event));
    shared_->switching.store(false);
    return events;
  }
  renew_device(Clock::now(), events);
  return events;
}

void MicChain::update_engine() {
  const bool want = settings_.denoise && settings_.denoise_engine == DenoiseEngine::deepfilter &&
                    engine_failure_reason_ == nullptr && model_source_registered();
  if (want == deepfilter_wanted_) return;
  if (deepfilter_generation_ == kMax) {
    shared_->fail();
    return;
  }
  const auto generation = ++deepfilter_generation_;
  deepfilter_wanted_ = want;
  std::unique_ptr<DeepFilterEngine> built, retired;
  {
    std::lock_guard b(shared_->build_lock);
    shared_->build_generation = generation;
    shared_->build_finished = !want;
    shared_->build_error.reset();
    built = std::move(shared_->built_engine);
    retired = std::move(shared_->retired_engine);
  }
  built.reset();
  retired.reset();
  if (!want) return;
  try {
    std::thread(deepfilter_build_thread, shared_, generation).detach();
  } catch (const std::system_error& failure) {
    std::lock_guard b(shared_->build_lock);
    if (shared_->build_generation == generation) {
      shared_->build_error = fmt::format("thread: {}", failure.what());
      shared_->build_finished = true;
    }
  }
}

void MicChain::renew_rnnoise() {
  if (rnnoise_generation_ == kMax) {
    shared_->fail();
    return;
  }
  const auto generation = ++rnnoise_generation_;
  std::unique_ptr<quorin::denoise::RnnoiseState> fresh;
  if (auto state = quorin::denoise::RnnoiseState::create()) {
    fresh = std::make_unique<quorin::denoise::RnnoiseState>(std::move(*state));
  } else {
    quorin::log::to(kLogTarget)->error("[натив-голос] RNNoise не создан: {}", state.error());
  }
  std::unique_ptr<quorin::denoise::RnnoiseState> dropped, retired;
  {
    std::lock_guard c(shared_->rnnoise_lock);
    dropped = std::move(shared_->fresh_rnnoise);
    shared_->fresh_rnnoise = std::move(fresh);
    shared_->rnnoise_generation = generation;
    shared_->rnnoise_swap_pending.store(true);
    retired = std::move(shared_->retired_rnnoise);
  }
}

void deepfilter_build_thread(std::shared_ptr<ChainShared> shared, std::uint64_t generation) {
  pthread_setname_np(pthread_self(), "df-build");
  const auto started = Clock::now();
  std::expected<std::unique_ptr<DeepFilterEngine>, std::string> result =
      std::unexpected(std::string("model asset missing"));
  if (auto model = read_model()) result = build_deepfilter(*model);
  auto log = quorin::log::to(kLogTarget);
  if (!result) {
    log->error("[натив-голос] DeepFilterNet не собрался: {}", result.error());
  } else {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    log->info("[натив-голос] DeepFilterNet собран за {} мс", ms);
  }
  std::unique_ptr<DeepFilterEngine> orphan;
  {
    std::lock_guard b(shared->build_lock);
    if (shared->build_generation == generation) {
      if (result) {
        shared->built_engine = std::move(*result);
      } else {
        shared->build_error = result.error();
      }
      shared->build_finished = true;
    } else if (result) {
      orphan = std::move(*result);
    }
  }
}

std::string MicChain::gate_key() const {
  const std::string device = device_id_.empty() ? "default" : device_id_;
  const char* mode = !settings_.denoise ? "raw" : deepfilter_active_ ? "df" : "rnn";
  if (!native_owned_) return fmt::format("{}|{}", device, mode);
  return fmt::format("native-owned-v1|{}|{}|{}", device, mode, settings_.auto_gain_control ? "true" : "false");
}

void MicChain::reset_gate(Clock::time_point) {
  if (settings_.gate_auto) {
    gate_open_db_ = settings_.denoise && !shared_->failed.load() ? -60.0 : -45.0;
  } else {
    gate_open_db_ = settings_.gate_db;
  }
  gate_close_db_ = gate_open_db_ - 3.0;
  level_history_.clear();
  level_valid_ = false;
  gate_adapted_ = gate_provisional_ = false;
  quiet_polls_ = 0;
  last_adapt_ms_ = -std::numeric_limits<double>::infinity();
  if (!settings_.gate_auto) return;
  const auto key = gate_key();
  if (key.empty() || key.size() > 1024) return;
  if (auto memory = find_gate(key)) {
    level_history_ = memory->history;
    gate_open_db_ = memory->open_db;
    gate_adapted_ = memory->adapted;
    gate_provisional_ = memory->provisional;
  }
  const auto floor = noise_floor(level_history_);
  gate_close_db_ = floor ? std::max(gate_open_db_ - 3.0, std::min(*floor + 6.0, gate_open_db_)) : gate_open_db_ - 3.0;
  if (!level_history_.empty()) {
    level_valid_ = true;
    last_level_db_ = level_history_.back();
  }
}

std::optional<PostStatus> MicChain::applied_status() const {
  const ChainShared& shared = *shared_;
  if (shared.failed.load() || shared.switching.load()) return std::nullopt;
  ChainRequest request;
  {
    std::lock_guard e(shared_->request_lock);
    request = shared.request;
  }
  PostStatus status;
  {
    std::lock_guard a(shared_->status_lock);
    status = shared.status;
  }
  if (!status.valid || status.frame_count == 0 || status.frame_count != shared.status_frames.load()) {
    return std::nullopt;
  }
  const auto& applied = status.request;
  if (applied.sequence != request.sequence || applied.request_id != request.request_id ||
      applied.device_generation != request.device_generation ||
      applied.rnnoise_generation != request.rnnoise_generation || applied.gain_generation != request.gain_generation) {
    return std::nullopt;
  }
  if (const ProbeHandle* probe = shared.bound_probe()) {
    namespace runtime = rtc_binding::runtime;
    const auto& w = status.witness;
    const auto instance = runtime::probe_audio_processing_id(*probe);
    if (!w || runtime::probe_destroyed(*probe) || instance == 0 || instance == kMax || w->instance_id != instance ||
        w->runtime_probe != reinterpret_cast<std::uint64_t>(runtime::probe_as_ptr(*probe)) ||
        w->request_bits != request.bits || w->request_generation != request.request_id || !w->config_stable) {
      return std::nullopt;
    }
  } else if (request.native_owned) {
    return std::nullopt;
  }
  return status;
}

void MicChain::save_device_gain(Clock::time_point now, bool forced) {
  if (!native_owned_ || shared_->switching.load()) return;
  if (!forced && last_gain_save_ && now - *last_gain_save_ < std::chrono::seconds(5)) return;
  const auto status = applied_status();
  if (!status || !status->own_gain_valid || !status->request.native_agc || !status->own_gain_learned) return;
  if (!is_endpoint_id(device_id_) || !std::isfinite(status->own_gain_db)) return;
  store_device_gain(device_id_, status->own_gain_db);
  last_gain_save_ = now;
}

void MicChain::load_device_gain() {
  if (gain_lookup_generation_ == kMax) {
    shared_->fail(kGenerationExhausted);
    return;
  }
  const auto generation = ++gain_lookup_generation_;
  const auto gain = is_endpoint_id(device_id_) ? find_device_gain(device_id_) : std::nullopt;
  {
    std::lock_guard d(shared_->gain_lock);
    shared_->gain_found = gain.has_value();
    shared_->gain_db = gain.value_or(0.0);
    shared_->gain_generation = generation;
  }
  last_gain_save_.reset();
}

GateEvent MicChain::gate_event() const {
  const auto floor = level_history_.size() >= 80 ? noise_floor(level_history_) : std::nullopt;
  return GateEvent{settings_.gate_auto, shared_->processing_active.load(), gate_open_db_, floor ? 1u : 0u,
                   floor.value_or(0.0)};
}

void MicChain::set_capture(bool on, bool silenced) {
  shared_->capture_on.store(on);
  shared_->capture_silenced.store(silenced);
}

void MicChain::set_meter_every(std::uint32_t polls) {
  if (meter_every_ == 0 && polls != 0) {
    shared_->peak_in.store(0);
    shared_->peak_out.store(0);
    last_meter_silent_ = false;
  }
  meter_every_ = polls;
}

void MicChain::install_capture_post_processor() {
  take_request_id();
  if (native_owned_) {
    save_device_gain(Clock::now(), true);
    load_device_gain();
  }
  publish_request();
  auto shared = shared_;
  bool native_owned = false;
  {
    std::lock_guard e(shared->request_lock);
    native_owned = shared->request.native_owned;
  }
  std::unique_ptr<quorin::denoise::RnnoiseState> rnnoise;
  if (auto state = quorin::denoise::RnnoiseState::create()) {
    rnnoise = std::make_unique<quorin::denoise::RnnoiseState>(std::move(*state));
  } else {
    quorin::log::to(kLogTarget)->error("[натив-голос] RNNoise не создан: {}", state.error());
  }
  auto processor = std::make_unique<PostProcessor>(std::move(shared), std::move(rnnoise), native_owned);
  auto id = installed().claim([&] { audio_track::set_capture_post_processor(std::move(processor)); });
  if (!id) {
    shared_->fail();
    return;
  }
  install_id_ = *id;
}

std::uint64_t installed_post_processor() { return installed().owner(); }

void MicChain::uninstall_capture_post_processor() {
  if (install_id_ == 0) return;
  save_device_gain(Clock::now(), false);
  installed().release(install_id_, [] { audio_track::clear_capture_post_processor(); });
  install_id_ = 0;
}

}  // namespace quorin::native_dsp
