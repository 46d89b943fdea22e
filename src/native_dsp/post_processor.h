// The capture post-processor: the chain's own processing on the audio thread for every 10 ms
// capture frame after libwebrtc's built-in processing. It processes a frame only when the witness
// that comes with it confirms the chain's current request; it always measures and publishes levels
// and a status. It never blocks: every lock it needs is only tried.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>

#include "rtc_binding/audio_path.h"
#include "src/native_dsp/chain_shared.h"
#include "src/native_dsp/voice_dsp.h"

namespace quorin::native_dsp {

class PostProcessor final : public rtc_binding::CapturePostProcessor {
 public:
  PostProcessor(std::shared_ptr<ChainShared> shared, std::unique_ptr<quorin::denoise::RnnoiseState> rnnoise,
                bool native_owned);

  void observe_witness(const ProcessingWitness& witness) override { witness_slot_ = witness; }
  void process(std::span<float> samples, std::uint32_t sample_rate) override;
  void clear_witness() { witness_slot_.reset(); }

  const VoiceDsp& dsp() const { return dsp_; }

 private:
  void bypass(std::span<float> samples, std::uint32_t rate, bool live);
  void publish_status(const FrameResult& result, std::size_t n, std::uint32_t rate);
  bool admitted(const ChainRequest& request, const std::optional<ProcessingWitness>& witness);
  bool same_runtime(const ProcessingWitness& witness, const ProbeHandle& probe) const;
  bool swap_rnnoise(const ChainRequest& request);
  void adopt_deepfilter(const ChainRequest& request);

  ChainRequest applied_;
  std::optional<std::chrono::steady_clock::time_point> last_frame_at_;
  VoiceDsp dsp_;
  FrameParams modes_;
  std::optional<ProcessingWitness> witness_slot_, applied_witness_;
  std::shared_ptr<ChainShared> shared_;
  std::array<float, kMaxFrame> input_copy_{};
  struct Energy {
    double energy = 0.0;
    std::uint32_t samples = 0;
  };
  std::array<Energy, 4> ring_{};
  std::size_t ring_index_ = 0;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> ring_key_;
  std::uint64_t applied_gain_generation_ = 0, applied_frame_sequence_ = 0;
  std::uint64_t applied_rnnoise_generation_ = 0, applied_deepfilter_generation_ = 0;
  std::uint64_t frame_count_ = 0;
  std::uint32_t unstable_frames_ = 0;
  bool status_valid_ = false, needs_reset_ = false, native_owned_at_install_ = false;
};

}  // namespace quorin::native_dsp
