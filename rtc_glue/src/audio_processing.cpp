/*
 * Wraps libwebrtc's audio processing so that the submitted request decides which stages run,
 * whatever configuration libwebrtc applies. Captured 16-bit frames may be delayed and tapped, then
 * are processed, passed as mono to the post-processor and silenced if asked. On the render side
 * the echo reference may be replaced by the system's loopback audio, without changing what is
 * played. The render side publishes its state as a mode, and the capture side delays only while
 * that mode says substitution is running. Delay, taps and substitution apply only while this
 * instance's runtime is the active one.
 */
#include "rtc_glue/src/audio_processing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "api/make_ref_counted.h"

namespace quorin::rtc_glue {
namespace {

// At 48 kHz this is 210 ms, enough for the largest delay of 170 ms (8160 frames) plus the current
// frame of up to 480.
constexpr size_t kHistoryFrames = 10080;
constexpr size_t kMonoCapacity = 960;

int16_t float_to_int16(float v) {
  // Tested first because converting NaN to an integer is undefined. Full scale maps to 32767 on
  // both sides, so -1.0 gives -32767.
  if (!std::isfinite(v)) return 0;
  const double scaled = std::round(std::clamp(v, -1.0f, 1.0f) * 32767.0);
  return static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

bool same_format(const ::webrtc::StreamConfig& a, const ::webrtc::StreamConfig& b) {
  return a.sample_rate_hz() == b.sample_rate_hz() && a.num_channels() == b.num_channels();
}

::webrtc::AudioProcessing::Config fixed_config() {
  ::webrtc::AudioProcessing::Config config;
  config.pipeline.maximum_internal_processing_rate = 32000;
  config.pipeline.multi_channel_render = true;
  config.pipeline.multi_channel_capture = true;
  config.gain_controller2.adaptive_digital.headroom_db = 5.0f;
  config.gain_controller2.adaptive_digital.max_gain_db = 50.0f;
  config.gain_controller2.adaptive_digital.initial_gain_db = 15.0f;
  config.gain_controller2.adaptive_digital.max_gain_change_db_per_second = 6.0f;
  config.gain_controller2.adaptive_digital.max_output_noise_level_dbfs = -50.0f;
  return config;
}

}  // namespace

::webrtc::AudioProcessing::Config with_request(::webrtc::AudioProcessing::Config config, uint32_t bits) {
  const bool echo = (bits & 1) != 0;
  const bool noise = (bits & 2) != 0;
  // Gain bits 01 select the built-in controller; with 11 the post-processor does the gain and the
  // built-in one stays off. Bits 7 turn on all three stages, bits 15 only echo cancellation and
  // noise suppression.
  const bool built_in_gain = (bits & 12) == 4;
  config.pipeline.maximum_internal_processing_rate = 48000;
  config.echo_canceller.enabled = echo;
  config.noise_suppression.enabled = noise;
  config.noise_suppression.level = ::webrtc::AudioProcessing::Config::NoiseSuppression::kHigh;
  config.gain_controller1.enabled = false;
  config.gain_controller2.enabled = built_in_gain;
  config.gain_controller2.adaptive_digital.enabled = built_in_gain;
  // The filter runs as soon as one of the built-in stages does; with none of them the signal is
  // not filtered.
  config.high_pass_filter.enabled = echo || noise || built_in_gain;
  return config;
}

rtc::scoped_refptr<QuorinAudioProcessing> build_audio_processing(std::shared_ptr<RenderActivity> render_activity,
                                                                 AudioPath& path) {
  // No echo control factory: with one, this libwebrtc runs its echo canceller whatever the
  // configuration says, and the request's echo bit could not switch it off. The canceller is
  // libwebrtc's own echo canceller 3 with its default delay filters.
  auto built_in = ::webrtc::AudioProcessingBuilder().SetConfig(fixed_config()).Create();
  if (!built_in) return nullptr;
  return rtc::make_ref_counted<QuorinAudioProcessing>(std::move(built_in), std::move(render_activity), path);
}

QuorinAudioProcessing::QuorinAudioProcessing(rtc::scoped_refptr<::webrtc::AudioProcessing> built_in,
                                             std::shared_ptr<RenderActivity> render_activity, AudioPath& path)
    : built_in_(std::move(built_in)),
      render_activity_(std::move(render_activity)),
      path_(path),
      instance_id_(path.next_instance_id()),
      runtime_probe_(render_activity_->probe()) {
  // Reserves the largest size post_process accepts, so its resize never allocates on the audio
  // thread.
  mono_scratch_.reserve(kMonoCapacity);
  if (auto* probe = const_cast<RuntimeLifetimeProbe*>(runtime_probe_)) {
    // A second instance under one runtime, or one without an id, makes the runtime's claim void.
    uint64_t expected = 0;
    if (instance_id_ == 0 || instance_id_ == UINT64_MAX ||
        !probe->processing_instance.compare_exchange_strong(expected, instance_id_)) {
      probe->processing_instance.store(UINT64_MAX);
    }
  }
  // Must stay last: it calls straight back into reapply_request, which needs the built-in module
  // and the probe to be set.
  path_.add_instance(this);
}

QuorinAudioProcessing::~QuorinAudioProcessing() { path_.remove_instance(this); }

void QuorinAudioProcessing::reapply_request() {
  std::lock_guard lock(wrapper_lock_);
  // Starts from the configuration in force, so settings the request does not cover keep their
  // values.
  apply_with_request(built_in_->GetConfig(), *path_.effective_request(runtime_probe_));
}

void QuorinAudioProcessing::ApplyConfig(const Config& config) {
  std::lock_guard lock(wrapper_lock_);
  // The request is read under the lock. Read earlier, an old request could be applied after a
  // newer one had already been re-applied.
  apply_with_request(config, *path_.effective_request(runtime_probe_));
}

void QuorinAudioProcessing::apply_with_request(const Config& config, const ProcessingRequest& request) {
  // The caller holds wrapper_lock_, so there is one writer; witnesses read these fields without
  // the lock. A normal pass goes from 0 to 1 while applying and then to 2, so equal even values
  // before and after a read mean no change came between.
  const uint64_t s = config_sequence_.load();
  // Odd while applying; all ones for good once the count can no longer be trusted.
  const bool valid = s % 2 == 0 && s < UINT64_MAX - 1;
  config_sequence_.store(valid ? s + 1 : UINT64_MAX);
  built_in_->ApplyConfig(with_request(config, request.bits));
  applied_bits_.store(request.bits);
  applied_generation_.store(request.generation);
  if (valid) config_sequence_.store(s + 2);
}

ProcessingWitness QuorinAudioProcessing::begin_witness() {
  uint64_t frame = frame_sequence_.load();
  // Each frame takes the next number. 0 and UINT64_MAX are never advanced, and both are reported
  // as 0, so an exhausted counter cannot wrap and repeat numbers.
  while (frame != 0 && frame != UINT64_MAX && !frame_sequence_.compare_exchange_weak(frame, frame + 1)) {
  }
  ProcessingWitness witness;
  witness.request_generation = applied_generation_.load();
  witness.request_bits = applied_bits_.load();
  witness.config_sequence = config_sequence_.load();
  witness.runtime_probe = reinterpret_cast<uint64_t>(runtime_probe_);
  witness.instance_id = instance_id_;
  witness.frame_sequence = frame == UINT64_MAX ? 0 : frame;
  return witness;
}

void QuorinAudioProcessing::record_timing(int64_t t0, int64_t t1, int rate) {
  const int64_t now = steady_now_ns();
  // The time from t1 until now is booked as post-processing, so call this after post_process and
  // the zeroing.
  path_.record_capture_timing(static_cast<uint64_t>(t1 - t0), static_cast<uint64_t>(now - t1), rate,
                              built_in_->proc_sample_rate_hz());
}

int QuorinAudioProcessing::ProcessStream(const int16_t* const src, const ::webrtc::StreamConfig& input_config,
                                         const ::webrtc::StreamConfig& output_config, int16_t* const dest) {
  const bool active = path_.active_probe() == runtime_probe_;
  const int16_t* p = src;
  // A delay is applied only if input and output have the same format, since the result is also
  // copied to dest with the input's size.
  if (same_format(input_config, output_config)) p = apply_capture_delay(src, input_config, active);
  const size_t samples = input_config.num_frames() * input_config.num_channels();
  // Puts the possibly delayed input into dest before processing, so dest does not keep undelayed
  // audio if the module returns without writing. An in-place call without delay needs no copy.
  if (p != dest && same_format(input_config, output_config) && samples != 0 && dest != nullptr) {
    std::memmove(dest, p, samples * sizeof(int16_t));
  }
  // Taps the signal after the delay and before processing, which is what the echo canceller gets
  // as capture.
  if (active && path_.tap_frames()) {
    path_.capture_tap().push(p, input_config.num_frames(), input_config.num_channels(), input_config.sample_rate_hz(),
                             path_.substitution().reference_switches.load());
  }
  const int64_t t0 = steady_now_ns();
  ProcessingWitness witness;
  int64_t t1 = 0;
  const int rc = witnessed(witness, t1, [&] { return built_in_->ProcessStream(p, input_config, output_config, dest); });
  // Read once, so that skipping the post-processor and clearing the output agree for this frame.
  const bool zeroed = path_.capture_output_zeroed();
  // Code -13 is treated like success here; after other errors the output is not post-processed.
  if ((rc == 0 || rc == -13) && !zeroed) post_process(dest, output_config, witness);
  if (dest != nullptr && zeroed) {
    // Silencing comes after processing, so the built-in module still sees the real capture and
    // keeps its state up to date.
    std::fill_n(dest, output_config.num_frames() * output_config.num_channels(), int16_t{0});
  }
  record_timing(t0, t1, output_config.sample_rate_hz());
  return rc;
}

int QuorinAudioProcessing::ProcessStream(const float* const* src, const ::webrtc::StreamConfig& input_config,
                                         const ::webrtc::StreamConfig& output_config, float* const* dest) {
  const int64_t t0 = steady_now_ns();
  ProcessingWitness witness;
  int64_t t1 = 0;
  const int rc =
      witnessed(witness, t1, [&] { return built_in_->ProcessStream(src, input_config, output_config, dest); });
  const bool zeroed = path_.capture_output_zeroed();
  if ((rc == 0 || rc == -13) && !zeroed) post_process(dest, output_config, witness);
  if (dest != nullptr && zeroed) {
    for (size_t c = 0; c < output_config.num_channels(); ++c) {
      if (dest[c] != nullptr) std::fill_n(dest[c], output_config.num_frames(), 0.0f);
    }
  }
  record_timing(t0, t1, output_config.sample_rate_hz());
  return rc;
}

void QuorinAudioProcessing::post_process(int16_t* dest, const ::webrtc::StreamConfig& config,
                                         const ProcessingWitness& witness) {
  const size_t frames = config.num_frames();
  const size_t channels = config.num_channels();
  // Frames outside these limits stay as libwebrtc left them; longer ones would outgrow the
  // reserved scratch buffer.
  if (dest == nullptr || frames == 0 || channels == 0 || frames > kMonoCapacity) return;
  mono_scratch_.resize(frames);
  const float scale = 1.0f / (static_cast<float>(channels) * 32768.0f);
  for (size_t i = 0; i < frames; ++i) {
    int32_t sum = 0;
    for (size_t c = 0; c < channels; ++c) sum += dest[i * channels + c];
    mono_scratch_[i] = static_cast<float>(sum) * scale;
  }
  auto stamped = witness;
  stamped.render_active = render_activity_->active();
  // With the slot empty or busy, dest has not been touched yet and keeps its separate channels.
  if (!path_.run_post_processor(mono_scratch_.data(), frames, config.sample_rate_hz(), stamped)) {
    return;
  }
  for (size_t i = 0; i < frames; ++i) {
    float v = mono_scratch_[i];
    v = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    // Scales by 32768 to match the way in, so 0.5 gives 16384 and -1.0 gives -32768. 1.0 would
    // give 32768, which does not fit, so the clamp makes it 32767.
    const auto s = static_cast<int16_t>(std::clamp(std::round(v * 32768.0f), -32768.0f, 32767.0f));
    for (size_t c = 0; c < channels; ++c) dest[i * channels + c] = s;
  }
}

void QuorinAudioProcessing::post_process(float* const* dest, const ::webrtc::StreamConfig& config,
                                         const ProcessingWitness& witness) {
  const size_t frames = config.num_frames();
  const size_t channels = config.num_channels();
  if (dest == nullptr || frames == 0 || channels == 0 || frames > kMonoCapacity) return;
  float* first = dest[0];
  if (first == nullptr) return;
  if (channels > 1) {
    for (size_t i = 0; i < frames; ++i) {
      float sum = 0;
      for (size_t c = 0; c < channels; ++c) sum += dest[c][i];
      first[i] = sum * (1.0f / static_cast<float>(channels));
    }
  }
  auto stamped = witness;
  stamped.render_active = render_activity_->active();
  if (!path_.run_post_processor(first, frames, config.sample_rate_hz(), stamped)) return;
  for (size_t i = 0; i < frames; ++i) {
    // Only non-finite values are replaced; unlike in the 16-bit variant, there is no clamp to
    // -1..1.
    if (!std::isfinite(first[i])) first[i] = 0.0f;
  }
  for (size_t c = 1; c < channels; ++c) std::copy_n(first, frames, dest[c]);
}

const int16_t* QuorinAudioProcessing::apply_capture_delay(const int16_t* src, const ::webrtc::StreamConfig& config,
                                                          bool active) {
  auto& substitution = path_.substitution();
  const size_t frames = config.num_frames();
  const size_t channels = config.num_channels();
  const int rate = config.sample_rate_hz();
  if (!active || !path_.substitute_reference() || src == nullptr || frames < 1 || frames > 480 || channels < 1 ||
      channels > 2 || rate < 1 || rate > 48000) {
    substitution.capture_delay_frames.store(0);
    return src;
  }
  // History positions count frames of one format, so a new rate or channel count starts from an
  // empty history.
  if (rate != history_rate_hz_ || channels != history_channels_) {
    std::fill(capture_history_.begin(), capture_history_.end(), int16_t{0});
    history_rate_hz_ = rate;
    history_channels_ = channels;
    history_total_ = 0;
  }
  // Recorded even when no delay is due, so earlier audio is at hand once substitution starts.
  for (size_t i = 0; i < frames; ++i) {
    const size_t position = (history_total_ + i) % kHistoryFrames;
    std::copy_n(src + i * channels, channels, &capture_history_[position * channels]);
  }
  const uint64_t before = history_total_;
  history_total_ += frames;
  uint64_t wanted = 0;
  // Only mode 2, running substitution, calls for a delay. At 48 kHz and 170 ms this gives 48000 *
  // 170 / 1000 = 8160 frames.
  if (substitution.mode.load() == 2) {
    wanted = static_cast<uint64_t>(rate) * std::min(path_.capture_delay_ms(), kMaxCaptureDelayMs) / 1000;
  }
  // Limits the delay to what has been recorded and to what this frame has not overwritten. With
  // 480 frames recorded before and 8160 wanted, d is 480. As d never exceeds before, the
  // subtraction below cannot wrap.
  const uint64_t d = std::min({wanted, before, static_cast<uint64_t>(kHistoryFrames - frames)});
  substitution.capture_delay_frames.store(static_cast<uint32_t>(d));
  if (d == 0) return src;
  for (size_t i = 0; i < frames; ++i) {
    const size_t position = (before + i - d) % kHistoryFrames;
    std::copy_n(&capture_history_[position * channels], channels, &delayed_capture_[i * channels]);
  }
  // Points into a member buffer, valid until the next delayed frame.
  return delayed_capture_.data();
}

int QuorinAudioProcessing::ProcessReverseStream(const int16_t* const src, const ::webrtc::StreamConfig& input_config,
                                                const ::webrtc::StreamConfig& output_config, int16_t* const dest) {
  // An instance of another runtime must not touch the shared ring or the mode, so it passes
  // straight through.
  if (path_.active_probe() != runtime_probe_) {
    return built_in_->ProcessReverseStream(src, input_config, output_config, dest);
  }
  const int16_t* r = src;
  if (same_format(input_config, output_config)) r = substitute_loopback_reference(src, input_config);
  if (path_.tap_frames()) {
    // Taps the reference the canceller will get, substituted or not.
    path_.render_tap().push(r, input_config.num_frames(), input_config.num_channels(), input_config.sample_rate_hz(),
                            path_.substitution().reference_switches.load());
  }
  if (r == src) return built_in_->ProcessReverseStream(src, input_config, output_config, dest);
  // The reference was substituted: what is played out stays as it was.
  if (src != dest && dest != nullptr) {
    std::memmove(dest, src, input_config.num_frames() * input_config.num_channels() * sizeof(int16_t));
  }
  // Runs in place on the scratch buffer, so the processed reference never reaches the playout in
  // dest.
  return built_in_->ProcessReverseStream(render_scratch_.data(), input_config, output_config, render_scratch_.data());
}

const int16_t* QuorinAudioProcessing::substitute_loopback_reference(const int16_t* src,
                                                                    const ::webrtc::StreamConfig& config) {
  auto& s = path_.substitution();
  auto& ring = path_.loopback_ring();
  const size_t channels = config.num_channels();
  // The thresholds below are fixed counts for 10 ms at 48 kHz; other formats keep the original
  // reference.
  const bool fits = config.sample_rate_hz() == 48000 && config.num_frames() == 480 && (channels == 1 || channels == 2);
  const bool wanted = path_.substitute_reference();
  const int64_t now = steady_now_ns();
  // Leaves substitution when it is switched off, the format does not fit or the loopback feed has
  // been silent for 100 ms. Only an exit while it is still wanted counts as a fallback. Mode 0 is
  // off, 1 is wanted but passing through, 2 is substituting.
  if (!wanted || !fits || now - ring.last_feed_ns.load(std::memory_order_acquire) >= 100'000'000) {
    if (s.mode.load() == 2) {
      s.reference_switches.fetch_add(1);
      if (wanted) s.fallbacks.fetch_add(1);
    }
    s.mode.store(wanted ? 1 : 0);
    if (wanted) s.passthrough_frames.fetch_add(1);
    return src;
  }
  const uint64_t total = ring.write_total.load(std::memory_order_acquire);
  uint64_t lead = total - ring.read_cursor;
  if (s.mode.load() != 2) {
    // Starts only with 15 ms buffered, which leaves 240 pairs after the first frame takes 480.
    // Until then the cursor stays put and the lead can grow.
    if (lead < 720) {
      s.mode.store(1);
      s.passthrough_frames.fetch_add(1);
      return src;
    }
    // Skips old audio so that substitution starts at most 20 ms behind: with a total of 10000 and
    // the cursor at 8000, the cursor moves to 9040.
    if (lead > 960) {
      ring.read_cursor = total - 960;
      lead = 960;
    }
    s.reference_switches.fetch_add(1);
    s.mode.store(2);
  } else if (lead > 1440) {
    ring.read_cursor = total - 960;
    lead = 960;
    s.resyncs.fetch_add(1);
  }
  s.note_lead(lead);
  // Too little for a whole frame: the canceller gets silence, and the cursor does not move, so the
  // buffered pairs are used later. The mode stays 2.
  if (lead < 480) {
    s.underrun_frames.fetch_add(1);
    std::fill_n(render_scratch_.data(), 480 * channels, int16_t{0});
    return render_scratch_.data();
  }
  for (size_t i = 0; i < 480; ++i) {
    const size_t position = (ring.read_cursor + i) % kLoopbackRingPairs;
    const float left = ring.pairs[2 * position];
    const float right = ring.pairs[2 * position + 1];
    if (channels == 2) {
      render_scratch_[2 * i] = float_to_int16(left);
      render_scratch_[2 * i + 1] = float_to_int16(right);
    } else {
      // Mono takes the average: 0.6 and 0.2 give 0.4, written as 13107.
      render_scratch_[i] = float_to_int16((left + right) * 0.5f);
    }
  }
  ring.read_cursor += 480;
  // Counts calls of 480 frames each, not samples.
  s.substituted_frames.fetch_add(1);
  return render_scratch_.data();
}

}  // namespace quorin::rtc_glue
