/*
 * Connects the bridged control calls with the audio threads through one shared instance. Settings
 * enter through the free functions at the end and are read by the audio-processing module frame by
 * frame; audio and counters travel back through the tap queues and the statistics. One lock covers
 * request changes and the instance registry and stays held while instances re-apply, so an
 * instance must not submit or register while holding its own lock. The post-processor has a
 * separate lock, which the capture thread only tries.
 */
#include "rtc_glue/src/audio_path.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "rtc_glue/src/ffi.h"

namespace quorin::rtc_glue {
namespace {

// Lock-free maximum. A failed exchange reloads seen, so the loop ends either when the value is
// stored or when another thread has already stored one at least as large.
void raise_to(std::atomic<uint64_t>& maximum, uint64_t value) {
  uint64_t seen = maximum.load(std::memory_order_relaxed);
  while (value > seen && !maximum.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
  }
}

// Compares addresses only and never dereferences the caller's probe, so a stale pointer from an
// earlier runtime is merely refused.
bool is_current_living_probe(const RuntimeLifetimeProbe* probe, const std::shared_ptr<RuntimeLifetimeProbe>& current) {
  return current && !current->destroyed.load() && probe != nullptr && probe == current.get();
}

}  // namespace

int64_t steady_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void CapturePostProcessorWrapper::process_with_witness(float* samples, size_t count, int32_t sample_rate,
                                                       const ProcessingWitness& witness) {
  // The failure flag latches: if the witness is refused, the samples are not passed on, and after
  // either call fails the box is left alone for good.
  if (disabled_ || !box_) return;
  if (!box_.vtable().set_witness(box_.object(), witness) ||
      !box_.vtable().process(box_.object(), samples, count, sample_rate)) {
    disabled_ = true;
  }
}

void TapQueue::push(const int16_t* interleaved, size_t frames, size_t channels, int32_t sample_rate,
                    uint32_t reference_switches) {
  // Frames that do not fit a slot are dropped without counting as overflows; only a full queue
  // counts.
  if (interleaved == nullptr || frames == 0 || frames > kTapSlotSamples || channels == 0) return;
  const uint64_t write = write_index_.load(std::memory_order_relaxed);
  // Both indexes only grow and are reduced modulo the slot count on access, so a difference of 64
  // means full and 0 means empty, and all 64 slots are usable. The acquire pairs with the release
  // in pop, so a slot is reused only after the consumer has finished copying it.
  if (write - read_index_.load(std::memory_order_acquire) >= kTapSlots) {
    overflows_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  Slot& slot = slots_[write % kTapSlots];
  slot.timestamp_ns = steady_now_ns();
  slot.sample_rate_hz = sample_rate;
  slot.frames = static_cast<uint32_t>(frames);
  slot.reference_switches = reference_switches;
  // Averages the channels and scales in one factor: stereo samples 16384 and 16384 sum to 32768,
  // and 32768 / 65536 gives 0.5.
  const float scale = 1.0f / (static_cast<float>(channels) * 32768.0f);
  for (size_t i = 0; i < frames; ++i) {
    int32_t sum = 0;
    for (size_t c = 0; c < channels; ++c) sum += interleaved[i * channels + c];
    slot.samples[i] = static_cast<float>(sum) * scale;
  }
  // Publishes the slot, so it must come after all writes to it; otherwise the consumer could read
  // a half-filled frame.
  write_index_.store(write + 1, std::memory_order_release);
}

TapFrame TapQueue::pop(float* buffer, size_t length) {
  const uint64_t read = read_index_.load(std::memory_order_relaxed);
  if (read == write_index_.load(std::memory_order_acquire)) return {};
  const Slot& slot = slots_[read % kTapSlots];
  // A buffer shorter than the frame gets its first samples, and the slot is consumed all the same.
  // The returned count is what was copied, not what was captured.
  const size_t n = std::min<size_t>(length, slot.frames);
  if (n > 0) std::memcpy(buffer, slot.samples.data(), n * sizeof(float));
  const TapFrame frame{static_cast<uint32_t>(n), slot.sample_rate_hz, slot.reference_switches, slot.timestamp_ns};
  // Hands the slot back to the producer, so the copy and the frame record have to be finished
  // before this.
  read_index_.store(read + 1, std::memory_order_release);
  return frame;
}

void SubstitutionStats::note_lead(uint64_t lead) {
  // Caps one below UINT32_MAX, because that value is kNoLead and would read as no measurement.
  const auto value = static_cast<uint32_t>(std::min<uint64_t>(lead, UINT32_MAX - 1));
  if (value < min_lead_frames.load(std::memory_order_relaxed)) min_lead_frames.store(value);
  if (value > max_lead_frames.load(std::memory_order_relaxed)) max_lead_frames.store(value);
}

AudioPath::AudioPath() : current_request_(std::make_shared<const ProcessingRequest>()) {}

AudioPath& AudioPath::process() {
  // Destroyed at exit, which releases an installed post-processor.
  static AudioPath path;
  return path;
}

void AudioPath::set_playout_gain(float gain) {
  // NaN, infinities and negative gains fall back to unity, while a finite gain that is too large
  // is capped: 25 becomes 10, but infinity becomes 1.
  if (!std::isfinite(gain) || gain < 0.0f) gain = 1.0f;
  playout_gain_.store(std::min(gain, 10.0f), std::memory_order_relaxed);
}

void AudioPath::set_capture_post_processor(CapturePostProcessorWrapper wrapper) {
  std::optional<CapturePostProcessorWrapper> previous;
  {
    std::lock_guard lock(post_processor_lock_);
    previous = std::exchange(post_processor_slot_, std::move(wrapper));
  }
  // The previous one is released here, outside the lock: releasing calls into the binding layer.
}

void AudioPath::clear_capture_post_processor() {
  // Declared outside the locked block so that the old processor is released after the unlock, as
  // in the setter.
  std::optional<CapturePostProcessorWrapper> previous;
  {
    std::lock_guard lock(post_processor_lock_);
    previous.swap(post_processor_slot_);
  }
}

bool AudioPath::run_post_processor(float* mono, size_t count, int32_t sample_rate, const ProcessingWitness& witness) {
  // The capture thread must not wait for a control thread that is swapping the processor, so a
  // busy slot just skips this frame. True means a processor was installed and reached, not that it
  // succeeded.
  std::unique_lock lock(post_processor_lock_, std::try_to_lock);
  if (!lock.owns_lock() || !post_processor_slot_) return false;
  post_processor_slot_->process_with_witness(mono, count, sample_rate, witness);
  return true;
}

bool AudioPath::set_active_audio_processing(bool substitute_reference, bool tap_frames, uint32_t capture_delay_ms,
                                            const RuntimeLifetimeProbe* probe) {
  // Switching everything off needs no living probe, so it also works after the runtime is gone.
  if (!substitute_reference && !tap_frames) {
    substitute_reference_.store(false);
    tap_frames_.store(false);
    active_probe_.store(nullptr);
    capture_delay_ms_.store(0);
    return true;
  }
  if (!is_current_living_probe(probe, RtcRuntime::current())) return false;
  // The delay and the probe are stored before the switches, so a thread that sees a switch come on
  // also sees the values that belong to it. Delays above 170 ms are capped.
  capture_delay_ms_.store(std::min(capture_delay_ms, kMaxCaptureDelayMs));
  active_probe_.store(probe);
  substitute_reference_.store(substitute_reference);
  tap_frames_.store(tap_frames);
  return true;
}

bool AudioPath::submit_processing_request(uint32_t bits, uint64_t generation, const RuntimeLifetimeProbe* probe) {
  // Generation 0 belongs to the default request, and gain bits 10 are refused: bits 11 is binary
  // 1011, 11 & 12 is 8, so it fails, while 7 and 15 pass.
  if (generation == 0 || bits >= 16 || (bits & 12) == 8) return false;
  auto current_probe = RtcRuntime::current();
  if (!is_current_living_probe(probe, current_probe)) return false;
  std::lock_guard lock(audio_path_lock_);
  const auto current = current_request_.load();
  // Generations are ordered only within one runtime. An older one is refused; repeating the
  // current one succeeds only with the same bits and changes nothing. A new runtime may start
  // again from 1.
  if (current->owner.get() == probe) {
    if (generation < current->generation) return false;
    if (generation == current->generation) return bits == current->bits;
  }
  // Stored before the loop, because instances fetch the request back through effective_request.
  // The owner reference keeps the probe alive, so its address cannot be reused by a later
  // runtime's probe while it is compared.
  current_request_.store(std::make_shared<const ProcessingRequest>(ProcessingRequest{bits, generation, current_probe}));
  for (auto* instance : instance_registry_) {
    if (instance->runtime_probe() == probe) instance->reapply_request();
  }
  return true;
}

std::shared_ptr<const ProcessingRequest> AudioPath::effective_request(const RuntimeLifetimeProbe* own) const {
  auto request = current_request_.load();
  // A request without an owner, such as the initial one, applies to any runtime.
  if (request->owner && request->owner.get() != own) {
    static const auto default_request = std::make_shared<const ProcessingRequest>();
    return default_request;
  }
  return request;
}

void AudioPath::add_instance(RegisteredProcessing* instance) {
  std::lock_guard lock(audio_path_lock_);
  // Applying and registering under one lock leaves no gap: an earlier submission is picked up
  // here, a later one finds the instance in the registry.
  instance->reapply_request();
  instance_registry_.push_back(instance);
}

void AudioPath::remove_instance(RegisteredProcessing* instance) {
  // Waits for a running submission or statistics call, so after this returns the registry no
  // longer leads to the instance and it can be destroyed.
  std::lock_guard lock(audio_path_lock_);
  std::erase(instance_registry_, instance);
}

void AudioPath::push_loopback_reference(const uint8_t* bytes, size_t length) {
  // A pair is two 4-byte floats; trailing bytes that do not make a full pair are ignored.
  size_t pairs = length / 8;
  const uint8_t* first = bytes;
  if (pairs > kLoopbackPushMaxPairs) {
    // Keeps the newest audio of an oversized push: of 5000 pairs the first 200, or 1600 bytes, are
    // skipped.
    first += (pairs - kLoopbackPushMaxPairs) * 8;
    pairs = kLoopbackPushMaxPairs;
  }
  auto& ring = loopback_ring_;
  const uint64_t total = ring.write_total.load(std::memory_order_relaxed);
  for (size_t i = 0; i < pairs; ++i) {
    const size_t position = (total + i) % kLoopbackRingPairs;
    // The wire holds little-endian floats, as this machine does.
    std::memcpy(&ring.pairs[2 * position], first + 8 * i, 8);
  }
  // Makes the copied pairs visible to the playout thread, so it has to follow the copy loop.
  ring.write_total.store(total + pairs, std::memory_order_release);
  ring.last_feed_ns.store(steady_now_ns(), std::memory_order_release);
  ring.pairs_pushed.fetch_add(pairs);
}

TapFrame AudioPath::pop_tap_frame(bool render, float* buffer, size_t length) {
  return (render ? render_tap_ : capture_tap_).pop(buffer, length);
}

AudioPathStats AudioPath::audio_path_stats() {
  AudioPathStats stats;
  auto& s = substitution_;
  stats.substitution_mode = s.mode.load();
  stats.reference_switches = s.reference_switches.load();
  stats.loopback_pairs_pushed = loopback_ring_.pairs_pushed.load();
  stats.substituted_frames = s.substituted_frames.load();
  stats.passthrough_frames = s.passthrough_frames.load();
  stats.underrun_frames = s.underrun_frames.load();
  stats.resyncs = s.resyncs.load();
  stats.fallbacks = s.fallbacks.load();
  // Reading resets both extremes, so they cover the time since the previous call, and two pollers
  // would take values from each other. If no lead was noted, the minimum is reported as 0.
  const uint32_t min_lead = s.min_lead_frames.exchange(kNoLead);
  stats.min_lead_frames = min_lead == kNoLead ? 0 : min_lead;
  stats.max_lead_frames = s.max_lead_frames.exchange(0);
  stats.tap_overflows = capture_tap_.overflows() + render_tap_.overflows();
  stats.capture_delay_frames = s.capture_delay_frames.load();
  // These values mean not available and stay in place unless the active runtime's instance reports
  // a figure.
  stats.aec_delay_ms = std::numeric_limits<int32_t>::min();
  stats.echo_return_loss_enhancement = std::numeric_limits<double>::quiet_NaN();
  stats.echo_return_loss = std::numeric_limits<double>::quiet_NaN();
  if (const auto* active = active_probe_.load()) {
    // Held during the statistics call so the instance cannot be unregistered and destroyed
    // meanwhile.
    std::lock_guard lock(audio_path_lock_);
    const auto found = std::find_if(instance_registry_.begin(), instance_registry_.end(),
                                    [&](auto* i) { return i->runtime_probe() == active; });
    if (found != instance_registry_.end()) {
      const auto echo = (*found)->statistics();
      if (echo.delay_ms) stats.aec_delay_ms = *echo.delay_ms;
      if (echo.echo_return_loss_enhancement) {
        stats.echo_return_loss_enhancement = *echo.echo_return_loss_enhancement;
      }
      if (echo.echo_return_loss) stats.echo_return_loss = *echo.echo_return_loss;
    }
  }
  return stats;
}

void AudioPath::record_capture_timing(uint64_t processing_ns, uint64_t post_processing_ns, int32_t capture_rate_hz,
                                      int32_t processing_rate_hz) {
  capture_frames_.fetch_add(1, std::memory_order_relaxed);
  processing_ns_.fetch_add(processing_ns, std::memory_order_relaxed);
  post_processing_ns_.fetch_add(post_processing_ns, std::memory_order_relaxed);
  raise_to(processing_ns_max_, processing_ns);
  raise_to(post_processing_ns_max_, post_processing_ns);
  capture_rate_hz_.store(capture_rate_hz, std::memory_order_relaxed);
  processing_rate_hz_.store(processing_rate_hz, std::memory_order_relaxed);
}

AudioPathCounters AudioPath::audio_path_counters() {
  // Sums and the frame count keep growing, so averages come from the differences between two
  // reads; the maxima restart at each read.
  return AudioPathCounters{capture_frames_.load(),
                           processing_ns_.load(),
                           post_processing_ns_.load(),
                           processing_ns_max_.exchange(0),
                           post_processing_ns_max_.exchange(0),
                           capture_rate_hz_.load(),
                           processing_rate_hz_.load()};
}

uint64_t AudioPath::next_instance_id() {
  uint64_t id = next_instance_id_.load();
  do {
    // Ids start at 1, so 0 can mean that none is left. UINT64_MAX is never handed out, as the
    // probe uses it to mark a void claim.
    if (id == UINT64_MAX) return 0;
  } while (!next_instance_id_.compare_exchange_weak(id, id + 1));
  return id;
}

}  // namespace quorin::rtc_glue

namespace quorin::rtc_bridge::audio_track::ffi {

using rtc_glue::AudioPath;

void set_playout_gain(float gain) { AudioPath::process().set_playout_gain(gain); }
void set_capture_output_zeroed(bool zeroed) { AudioPath::process().set_capture_output_zeroed(zeroed); }
void set_capture_post_processor(rtc_glue::CapturePostProcessorBox processor) {
  // A fresh wrapper starts enabled, so installing a processor again clears an earlier failure.
  AudioPath::process().set_capture_post_processor(rtc_glue::CapturePostProcessorWrapper(std::move(processor)));
}
void clear_capture_post_processor() { AudioPath::process().clear_capture_post_processor(); }
bool set_active_audio_processing(bool substitute_reference, bool tap_frames, uint32_t capture_delay_ms,
                                 const rtc_glue::RuntimeLifetimeProbe* probe) {
  return AudioPath::process().set_active_audio_processing(substitute_reference, tap_frames, capture_delay_ms, probe);
}
bool submit_processing_request(uint32_t bits, uint64_t generation, const rtc_glue::RuntimeLifetimeProbe* probe) {
  return AudioPath::process().submit_processing_request(bits, generation, probe);
}
rtc_glue::TapFrame pop_tap_frame(bool render, float* buffer, size_t length) {
  return AudioPath::process().pop_tap_frame(render, buffer, length);
}
void push_loopback_reference(const uint8_t* bytes, size_t length) {
  AudioPath::process().push_loopback_reference(bytes, length);
}
rtc_glue::AudioPathStats audio_path_stats() { return AudioPath::process().audio_path_stats(); }
rtc_glue::AudioPathCounters audio_path_counters() { return AudioPath::process().audio_path_counters(); }

}  // namespace quorin::rtc_bridge::audio_track::ffi
