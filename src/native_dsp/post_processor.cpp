#include "src/native_dsp/post_processor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorin::native_dsp {
namespace {

namespace runtime = rtc_binding::runtime;

bool valid_rate(std::uint32_t rate) { return rate == 8000 || rate == 16000 || rate == 32000 || rate == 48000; }

bool usable_instance(std::uint64_t id) { return id != 0 && id != std::numeric_limits<std::uint64_t>::max(); }

}  // namespace

PostProcessor::PostProcessor(std::shared_ptr<ChainShared> shared,
                             std::unique_ptr<quorin::denoise::RnnoiseState> rnnoise, bool native_owned)
    : dsp_(std::move(rnnoise)), shared_(std::move(shared)), native_owned_at_install_(native_owned) {}

bool PostProcessor::same_runtime(const ProcessingWitness& witness, const ProbeHandle& probe) const {
  if (runtime::probe_destroyed(probe)) return false;
  const auto instance = runtime::probe_audio_processing_id(probe);
  return usable_instance(instance) && witness.instance_id == instance &&
         witness.runtime_probe == reinterpret_cast<std::uint64_t>(runtime::probe_as_ptr(probe));
}

void PostProcessor::bypass(std::span<float> samples, std::uint32_t rate, bool live) {
  FrameResult result;
  result.input_rms = rms(samples);
  if (live) {
    result.output_rms = result.input_rms;
    result.silent = std::all_of(samples.begin(), samples.end(), [](float x) { return std::abs(x) <= 0.00001f; });
  } else {
    result.silent = 1;
  }
  result.energy = result.input_rms * result.input_rms * static_cast<double>(samples.size());
  publish_status(result, samples.size(), rate);
  if (!live) std::fill(samples.begin(), samples.end(), 0.0f);
}

bool PostProcessor::admitted(const ChainRequest& request, const std::optional<ProcessingWitness>& witness) {
  if (request.sequence == 0) return false;
  const ProbeHandle* probe = shared_->bound_probe();
  if (!probe) return !witness && !request.native_owned;
  if (!witness || witness->request_generation == 0 || witness->request_generation != request.request_id) return false;
  if (witness->request_bits != request.bits || !witness->config_stable) return false;
  if (witness->config_sequence == 0 || witness->config_sequence % 2 != 0) return false;
  if (!same_runtime(*witness, *probe)) return false;
  if (witness->frame_sequence == 0 || witness->frame_sequence <= applied_frame_sequence_) return false;
  applied_frame_sequence_ = witness->frame_sequence;
  return true;
}

bool PostProcessor::swap_rnnoise(const ChainRequest& request) {
  std::unique_lock lock(shared_->rnnoise_lock, std::try_to_lock);
  if (!lock || !shared_->fresh_rnnoise || shared_->retired_rnnoise ||
      shared_->rnnoise_generation != request.rnnoise_generation) {
    return false;
  }
  shared_->retired_rnnoise = std::move(dsp_.rnnoise);
  dsp_.rnnoise = std::move(shared_->fresh_rnnoise);
  dsp_.rnnoise->reset();
  dsp_.rnnoise_resamplers.clear();
  applied_rnnoise_generation_ = request.rnnoise_generation;
  shared_->rnnoise_swap_pending.store(false);
  return true;
}

void PostProcessor::adopt_deepfilter(const ChainRequest& request) {
  if (request.deepfilter_generation == applied_deepfilter_generation_) return;
  std::unique_lock lock(shared_->build_lock, std::try_to_lock);
  if (!lock || shared_->build_generation != request.deepfilter_generation || !shared_->build_finished) return;
  if (shared_->retired_engine && dsp_.deepfilter) return;
  auto previous = std::move(dsp_.deepfilter);
  dsp_.deepfilter = std::move(shared_->built_engine);
  if (previous) shared_->retired_engine = std::move(previous);
  if (dsp_.deepfilter) dsp_.deepfilter->reset();
  dsp_.deepfilter_latch = false;
  applied_deepfilter_generation_ = request.deepfilter_generation;
}

void PostProcessor::process(std::span<float> samples, std::uint32_t rate) {
  ChainShared& shared = *shared_;
  const auto now = std::chrono::steady_clock::now();
  const auto witness = witness_slot_;
  witness_slot_.reset();
  shared.status_frames.store(0);
  status_valid_ = false;
  const bool live = shared.capture_on.load() && !shared.capture_silenced.load();
  const std::size_t n = samples.size();

  if (frame_count_ == std::numeric_limits<std::uint64_t>::max()) {
    shared.fail(kGenerationExhausted);
    std::fill(samples.begin(), samples.end(), 0.0f);
    return;
  }
  ++frame_count_;
  if (shared.failed.load()) return bypass(samples, rate, live);
  shared.frames.fetch_add(1);
  if (n * 100 != rate || !valid_rate(rate) || n > kMaxFrame) {
    shared.wrong_rate_frames.fetch_add(1);
    shared.last_wrong_rate.store(rate);
    needs_reset_ = true;
    return bypass(samples, rate, live);
  }
  if (shared.switching.load()) {
    needs_reset_ = true;
    return bypass(samples, rate, live);
  }

  const ProbeHandle* probe = shared.bound_probe();
  if (witness && native_owned_at_install_ && !witness->config_stable &&
      witness->frame_sequence > applied_frame_sequence_ && probe && same_runtime(*witness, *probe)) {
    if (unstable_frames_ < std::numeric_limits<std::uint32_t>::max()) ++unstable_frames_;
    if (unstable_frames_ > 29) {
      shared.fail(kConfigUnstable);
      return bypass(samples, rate, live);
    }
  } else {
    unstable_frames_ = 0;
  }

  ChainRequest request;
  {
    std::unique_lock lock(shared.request_lock, std::try_to_lock);
    if (!lock) {
      needs_reset_ = true;
      return bypass(samples, rate, live);
    }
    request = shared.request;
  }
  if (!admitted(request, witness)) {
    needs_reset_ = true;
    return bypass(samples, rate, live);
  }
  applied_ = request;
  applied_witness_ = witness;

  if (request.rnnoise_generation != applied_rnnoise_generation_ && !swap_rnnoise(request)) {
    needs_reset_ = true;
    return bypass(samples, rate, live);
  }
  adopt_deepfilter(request);
  if (needs_reset_) {
    dsp_.reset();
    dsp_.applied_gain = 1.0;
    needs_reset_ = false;
  }
  if (last_frame_at_ && now - *last_frame_at_ >= std::chrono::milliseconds(200)) {
    dsp_.reset();
    shared.gaps.fetch_add(1);
  }
  last_frame_at_ = now;

  if (request.native_owned) {
    if (request.gain_generation != applied_gain_generation_) {
      dsp_.configure_gain(rate, request.gain_found, request.gain_db);
      dsp_.gate.clear();
      if (dsp_.limiter.configured) dsp_.limiter.clear();
      applied_gain_generation_ = request.gain_generation;
    }
    modes_.native_mode = 1;
    modes_.agc_requested = request.native_agc;
    modes_.own_agc = request.native_agc && witness && (witness->request_bits & 12) == 12;
  } else {
    modes_.native_mode = 0;
    modes_.own_agc = 0;
    modes_.agc_requested = request.native_agc;
  }
  modes_.render_active = witness && witness->render_active;
  status_valid_ = true;

  std::copy(samples.begin(), samples.end(), input_copy_.begin());
  FrameParams params = modes_;
  params.boost = request.boost;
  params.gate_threshold_db = request.gate_threshold_db;
  params.denoise = request.denoise;
  params.deepfilter_wanted = request.deepfilter_wanted;
  params.gate_on = request.gate_on;
  params.valid = request.valid;
  try {
    auto result = process_voice_frame(dsp_, samples, rate, params);
    if (!live) {
      // What leaves a silenced microphone is zero, and its meters say so.
      result.output_rms = 0.0;
      result.silent = 1;
    }
    publish_status(result, n, rate);
  } catch (...) {
    std::copy(input_copy_.begin(), input_copy_.begin() + static_cast<std::ptrdiff_t>(n), samples.begin());
    shared.fail();
  }
  if (!live) std::fill(samples.begin(), samples.end(), 0.0f);
}

void PostProcessor::publish_status(const FrameResult& result, std::size_t n, std::uint32_t rate) {
  ChainShared& shared = *shared_;
  shared.deepfilter_running.store(result.deepfilter_used);
  if (result.deepfilter_failed) shared.failed_engine_generation.store(applied_deepfilter_generation_);
  raise_peak(shared.peak_in, result.input_rms);
  raise_peak(shared.peak_out, result.output_rms);
  const double samples = static_cast<double>(std::max<std::size_t>(n, 1));
  if (!status_valid_ || shared.failed.load()) {
    ring_.fill({});
    if (std::unique_lock lock(shared.status_lock, std::try_to_lock); lock) shared.status.valid = false;
    store_f64(shared.level, std::sqrt(result.energy / samples));
  } else {
    const std::pair key{applied_.sequence, applied_witness_ ? applied_witness_->request_generation : 0};
    if (ring_key_ != key) {
      ring_.fill({});
      ring_index_ = 0;
      ring_key_ = key;
    }
    ring_[ring_index_] = {result.energy, static_cast<std::uint32_t>(n)};
    ring_index_ = (ring_index_ + 1) % ring_.size();
    double energy = 0, count = 0;
    for (const auto& e : ring_) energy += e.energy, count += e.samples;
    const double level = count > 0 ? std::sqrt(energy / count) : 0.0;
    store_f64(shared.level, level);
    if (std::unique_lock lock(shared.status_lock, std::try_to_lock); lock) {
      const auto& own = dsp_.own_gain;
      const bool counted = own.configured() && modes_.own_agc;
      shared.status = PostStatus{applied_,
                                 applied_witness_,
                                 frame_count_,
                                 level,
                                 20.0 * std::log10(own.gain_linear),
                                 true,
                                 counted && (own.speech_seen() || own.restored),
                                 counted && own.speech_seen()};
      shared.status_frames.store(frame_count_);
    }
  }
  shared.silent.store(result.silent);
  shared.processing_active.store(result.active);
  shared.last_rate.store(rate);
}

}  // namespace quorin::native_dsp
