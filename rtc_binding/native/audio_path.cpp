/*
 * Forwards the process-wide audio path controls to the glue and reads the runtime's lifetime
 * probe. A capture post-processor crosses the bridge as a raw pointer with a table of functions,
 * and its ownership goes with it. The probe obtained from current_lifetime_probe is turned by
 * probe_as_ptr into the token that set_active_audio_processing and submit_processing_request take.
 */
#include "rtc_binding/native/audio_path.h"

#include "rtc_binding/native/core.h"
#include "rtc_glue/src/ffi.h"
#include "rtc_glue/src/webrtc.h"

namespace quorin::rtc_binding::native {

namespace ffi = rtc_bridge::audio_track::ffi;

namespace {

// A failure of the processor ends its calls; it never unwinds into the audio thread.
template <class F>
bool guarded_call(F&& body) noexcept {
  // The result tells the glue whether the processor finished: true after a normal return, false
  // after a throw. Callers are noexcept, so an exception that got past these handlers would end
  // the process.
  try {
    body();
    return true;
  } catch (const std::exception& failure) {
    log_target().error("[rtc] capture post-processor failed: {}", failure.what());
  } catch (...) {
    log_target().error("[rtc] capture post-processor failed");
  }
  return false;
}

// The table has static storage because boxes keep a pointer to it. Each entry casts self back to
// CapturePostProcessor, the exact pointer type that set_capture_post_processor released; passing a
// derived pointer instead could break the cast.
const rtc_glue::CapturePostProcessorVtable kPostProcessorTable{
    [](void* self, const rtc_glue::ProcessingWitness& witness) noexcept {
      return guarded_call([&] { static_cast<CapturePostProcessor*>(self)->observe_witness(witness); });
    },
    [](void* self, float* samples, size_t count, int32_t sample_rate) noexcept {
      return guarded_call([&] {
        // The span views the glue's samples without a copy, so whatever process writes lands
        // directly in that buffer.
        static_cast<CapturePostProcessor*>(self)->process({samples, count}, static_cast<uint32_t>(sample_rate));
      });
    },
    [](void* self) noexcept { delete static_cast<CapturePostProcessor*>(self); }};

}  // namespace

namespace audio_track {

void set_playout_gain(float gain) { ffi::set_playout_gain(gain); }
void set_capture_output_zeroed(bool zeroed) { ffi::set_capture_output_zeroed(zeroed); }
// release() gives up ownership to the box, whose last table entry deletes the processor through
// its virtual destructor.
void set_capture_post_processor(std::unique_ptr<CapturePostProcessor> processor) {
  ffi::set_capture_post_processor(rtc_glue::CapturePostProcessorBox(processor.release(), &kPostProcessorTable));
}
void clear_capture_post_processor() { ffi::clear_capture_post_processor(); }
TapFrame pop_tap_frame(bool render, std::span<float> out) { return ffi::pop_tap_frame(render, out.data(), out.size()); }
AudioPathStats audio_path_stats() { return ffi::audio_path_stats(); }
AudioPathCounters audio_path_counters() { return ffi::audio_path_counters(); }
void push_loopback_reference(std::span<const uint8_t> bytes) {
  ffi::push_loopback_reference(bytes.data(), bytes.size());
}
bool set_active_audio_processing(bool reference_mode, bool taps_enabled, uint32_t render_delay_ms, ProbeToken probe) {
  return ffi::set_active_audio_processing(reference_mode, taps_enabled, render_delay_ms, probe);
}
bool submit_processing_request(uint32_t bits, uint64_t generation, ProbeToken probe) {
  return ffi::submit_processing_request(bits, generation, probe);
}

}  // namespace audio_track

namespace runtime {

// A null handle becomes nullopt, so a present result holds a usable probe.
std::optional<ProbeHandle> current_lifetime_probe() {
  auto probe = rtc_bridge::runtime::ffi::current_lifetime_probe();
  if (!probe) return std::nullopt;
  return probe;
}
// Gives out the pointer without ownership and without a null check, whereas the three reads below
// throw FatalError on a null handle.
ProbeToken probe_as_ptr(const ProbeHandle& probe) { return probe.get(); }
bool probe_destroyed(const ProbeHandle& probe) {
  // Each probe read is a separate atomic load, so results of two calls are not one consistent
  // snapshot.
  return get<rtc_glue::RuntimeLifetimeProbe>(probe, "RuntimeLifetimeProbe").destroyed.load();
}
uint64_t probe_audio_processing_id(const ProbeHandle& probe) {
  return get<rtc_glue::RuntimeLifetimeProbe>(probe, "RuntimeLifetimeProbe").processing_instance.load();
}
bool probe_capture_stop_unconfirmed(const ProbeHandle& probe) {
  return get<rtc_glue::RuntimeLifetimeProbe>(probe, "RuntimeLifetimeProbe").capture_stop_unconfirmed.load();
}

}  // namespace runtime

}  // namespace quorin::rtc_binding::native
