#include "rtc_binding/audio_path.h"
#include "src/native_echo/echo_reference.h"

namespace quorin::native_echo {
namespace {

namespace audio_track = rtc_binding::audio_track;

class BindingAudioPath final : public AudioPathAccess {
 public:
  AudioPathStats stats() override { return audio_track::audio_path_stats(); }
  TapFrame pop_tap(bool render, std::span<float> buffer) override { return audio_track::pop_tap_frame(render, buffer); }
  bool set_active(bool substitute_reference, bool tap_frames, std::uint32_t capture_delay_ms,
                  rtc_binding::ProbeToken probe) override {
    return audio_track::set_active_audio_processing(substitute_reference, tap_frames, capture_delay_ms, probe);
  }
};

}  // namespace

std::unique_ptr<AudioPathAccess> binding_audio_path() { return std::make_unique<BindingAudioPath>(); }

}  // namespace quorin::native_echo
