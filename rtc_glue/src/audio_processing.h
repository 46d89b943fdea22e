// The audio-processing module libwebrtc's voice engine uses: libwebrtc's built-in processing with
// its echo, noise and gain stages forced to the current processing request, the processed capture
// frame handed in mono to the capture post-processor with a witness of what processed it, the
// capture and render taps, and the render reference optionally replaced by the system output.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "modules/audio_processing/include/aec_dump.h"
#include "modules/audio_processing/include/audio_processing.h"
#include "rtc_glue/src/audio_path.h"
#include "rtc_glue/src/gain_mixer.h"

namespace quorin::rtc_glue {

// The configuration of a built-in module after a request is applied to `config`.
webrtc::AudioProcessing::Config with_request(webrtc::AudioProcessing::Config config, uint32_t bits);

// Wraps the module in built_in_ and forwards most calls unchanged. The methods declared here
// without a body, namely ApplyConfig, both ProcessStream overloads and the int16_t
// ProcessReverseStream, are where the wrapper can add its own work. Every forwarding method
// dereferences built_in_ unchecked, so an instance needs a non-null module for its whole life.
class QuorinAudioProcessing : public webrtc::AudioProcessing, public RegisteredProcessing {
 public:
  QuorinAudioProcessing(rtc::scoped_refptr<webrtc::AudioProcessing> built_in,
                        std::shared_ptr<RenderActivity> render_activity, AudioPath& path);
  ~QuorinAudioProcessing() override;

  // RegisteredProcessing
  const RuntimeLifetimeProbe* runtime_probe() const override { return runtime_probe_; }
  void reapply_request() override;
  webrtc::AudioProcessingStats statistics() override { return built_in_->GetStatistics(); }

  uint64_t instance_id() const { return instance_id_; }
  // Loaded without wrapper_lock_, so the value may be out of date by the time the caller uses it.
  // An even, non-zero number is what witnessed() accepts as a settled configuration.
  uint64_t config_sequence() const { return config_sequence_.load(); }

  // Goes straight to the built-in module without taking wrapper_lock_ or moving config_sequence_,
  // so a witness does not count it as a configuration change.
  int Initialize() override { return built_in_->Initialize(); }
  int Initialize(const webrtc::ProcessingConfig& config) override { return built_in_->Initialize(config); }
  void ApplyConfig(const Config& config) override;
  int proc_sample_rate_hz() const override { return built_in_->proc_sample_rate_hz(); }
  int proc_split_sample_rate_hz() const override { return built_in_->proc_split_sample_rate_hz(); }
  size_t num_input_channels() const override { return built_in_->num_input_channels(); }
  size_t num_proc_channels() const override { return built_in_->num_proc_channels(); }
  size_t num_output_channels() const override { return built_in_->num_output_channels(); }
  size_t num_reverse_channels() const override { return built_in_->num_reverse_channels(); }
  void set_output_will_be_muted(bool muted) override { built_in_->set_output_will_be_muted(muted); }
  void SetRuntimeSetting(RuntimeSetting setting) override { built_in_->SetRuntimeSetting(setting); }
  bool PostRuntimeSetting(RuntimeSetting setting) override { return built_in_->PostRuntimeSetting(setting); }
  int ProcessStream(const int16_t* const src, const webrtc::StreamConfig& input_config,
                    const webrtc::StreamConfig& output_config, int16_t* const dest) override;
  int ProcessStream(const float* const* src, const webrtc::StreamConfig& input_config,
                    const webrtc::StreamConfig& output_config, float* const* dest) override;
  int ProcessReverseStream(const int16_t* const src, const webrtc::StreamConfig& input_config,
                           const webrtc::StreamConfig& output_config, int16_t* const dest) override;
  // The float overload passes render audio straight through, so replacing or observing the
  // reference can only happen in the int16_t overload above. Work added to one of the two does not
  // reach the other.
  int ProcessReverseStream(const float* const* src, const webrtc::StreamConfig& input_config,
                           const webrtc::StreamConfig& output_config, float* const* dest) override {
    return built_in_->ProcessReverseStream(src, input_config, output_config, dest);
  }
  int AnalyzeReverseStream(const float* const* data, const webrtc::StreamConfig& reverse_config) override {
    return built_in_->AnalyzeReverseStream(data, reverse_config);
  }
  bool GetLinearAecOutput(rtc::ArrayView<std::array<float, 160>> linear_output) const override {
    return built_in_->GetLinearAecOutput(linear_output);
  }
  void set_stream_analog_level(int level) override { built_in_->set_stream_analog_level(level); }
  int recommended_stream_analog_level() const override { return built_in_->recommended_stream_analog_level(); }
  int set_stream_delay_ms(int delay) override { return built_in_->set_stream_delay_ms(delay); }
  int stream_delay_ms() const override { return built_in_->stream_delay_ms(); }
  void set_stream_key_pressed(bool pressed) override { built_in_->set_stream_key_pressed(pressed); }
  bool CreateAndAttachAecDump(absl::string_view file_name, int64_t max_log_size_bytes,
                              rtc::TaskQueue* worker_queue) override {
    return built_in_->CreateAndAttachAecDump(file_name, max_log_size_bytes, worker_queue);
  }
  bool CreateAndAttachAecDump(FILE* handle, int64_t max_log_size_bytes, rtc::TaskQueue* worker_queue) override {
    return built_in_->CreateAndAttachAecDump(handle, max_log_size_bytes, worker_queue);
  }
  // Ownership of the dump moves on to the built-in module; the wrapper keeps no pointer to it.
  void AttachAecDump(std::unique_ptr<webrtc::AecDump> aec_dump) override {
    built_in_->AttachAecDump(std::move(aec_dump));
  }
  void DetachAecDump() override { built_in_->DetachAecDump(); }
  webrtc::AudioProcessingStats GetStatistics() override { return built_in_->GetStatistics(); }
  webrtc::AudioProcessingStats GetStatistics(bool has_remote_tracks) override {
    return built_in_->GetStatistics(has_remote_tracks);
  }
  // Reports what the built-in module holds, which can differ from what a caller passed to
  // ApplyConfig once a request has been merged in.
  Config GetConfig() const override { return built_in_->GetConfig(); }

 private:
  void apply_with_request(const Config& config, const ProcessingRequest& request);
  ProcessingWitness begin_witness();
  // Runs the built-in module under a try-locked configuration and says whether the
  // configuration stayed the same throughout; `t1` is when the module returned.
  template <class Process>
  int witnessed(ProcessingWitness& witness, int64_t& t1, Process process) {
    // Trying the lock instead of waiting keeps the audio thread from stalling behind a
    // configuration change. The frame is processed either way; failing to get the lock only clears
    // config_stable. Once taken, the lock is held until return, so `process` must not lock
    // wrapper_lock_ itself: the mutex is not recursive.
    std::unique_lock lock(wrapper_lock_, std::try_to_lock);
    // The witness is taken before the module runs, so that its config_sequence can be compared
    // with the value found afterwards.
    witness = begin_witness();
    const int rc = process();
    // Read straight after the module returns, so the stability check below is not counted in the
    // measured time. It is set even when rc reports an error.
    t1 = steady_now_ns();
    // All conditions must hold: the lock was ours, both sequences are non-zero, and the
    // configuration sequence is even and unchanged. For example, 4 before and 4 after is stable, 4
    // then 6 is not, and 3 is refused because it is odd.
    witness.config_stable = lock.owns_lock() && witness.frame_sequence != 0 && witness.config_sequence != 0 &&
                            witness.config_sequence % 2 == 0 && config_sequence_.load() == witness.config_sequence;
    return rc;
  }
  void post_process(int16_t* dest, const webrtc::StreamConfig& config, const ProcessingWitness& witness);
  void post_process(float* const* dest, const webrtc::StreamConfig& config, const ProcessingWitness& witness);
  void record_timing(int64_t t0, int64_t t1, int rate);
  // The source samples are const, so the caller has to go on with the returned pointer rather than
  // assume that src was changed in place.
  const int16_t* apply_capture_delay(const int16_t* src, const webrtc::StreamConfig& config, bool active);
  const int16_t* substitute_loopback_reference(const int16_t* src, const webrtc::StreamConfig& config);

  rtc::scoped_refptr<webrtc::AudioProcessing> built_in_;
  std::shared_ptr<RenderActivity> render_activity_;
  // Held by reference, so the path must outlive this object.
  AudioPath& path_;
  std::mutex wrapper_lock_;
  // Has no default value, and neither does runtime_probe_, so the constructor has to set both.
  uint64_t instance_id_;
  // Starts at 1 because witnessed() treats frame sequence 0 as invalid.
  std::atomic<uint64_t> frame_sequence_{1};
  // Starts at 0, which witnessed() refuses, so no frame counts as stable until a configuration has
  // moved this on to an even value.
  std::atomic<uint64_t> config_sequence_{0};
  std::atomic<uint32_t> applied_bits_{0};
  std::atomic<uint64_t> applied_generation_{0};
  const RuntimeLifetimeProbe* runtime_probe_;
  std::vector<float> mono_scratch_;
  // Fixed storage needs no allocation while audio runs, but it limits a frame to 960 samples over
  // all channels, such as 480 frames of stereo.
  std::array<int16_t, 960> render_scratch_{};
  // Sized once at construction. Its 20160 samples are 21 times the 960 that delayed_capture_ can
  // hold.
  std::vector<int16_t> capture_history_ = std::vector<int16_t>(20160);
  std::array<int16_t, 960> delayed_capture_{};
  // This and the two history fields below are plain integers, unlike the atomic counters above, so
  // using them from more than one thread would need a lock.
  uint64_t history_total_ = 0;
  int32_t history_rate_hz_ = 0;
  uint64_t history_channels_ = 0;
};

// libwebrtc's built-in module with the fixed configuration, wrapped; null when libwebrtc could not
// build it.
rtc::scoped_refptr<QuorinAudioProcessing> build_audio_processing(std::shared_ptr<RenderActivity> render_activity,
                                                                 AudioPath& path);

}  // namespace quorin::rtc_glue
