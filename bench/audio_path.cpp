// CPU per 10 ms frame of the native audio path at 48 kHz stereo, beside libwebrtc's bare
// processing with the same configuration in the same run: capture (device frame → our processing
// module with echo cancellation, noise suppression and automatic gain → post-processor → the
// sender's frame) and playout (the gain mixer over 8 remote tracks → device frame, with the render
// reference the transport hands the processing). The goal: our capture path within 1.3× the bare.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "api/audio/audio_frame.h"
#include "bench/ratio_goals.h"
#include "modules/audio_mixer/audio_mixer_impl.h"
#include "rtc_glue/src/audio_processing.h"
#include "rtc_glue/src/gain_mixer.h"

namespace {

constexpr size_t kFrames = 480;
constexpr size_t kChannels = 2;
const webrtc::StreamConfig kStereo(48000, kChannels);

// Speech-like capture over noise and a far-end tone, cycled frame by frame.
struct Signals {
  std::vector<int16_t> capture, render;
  Signals() : capture(200 * kFrames * kChannels), render(200 * kFrames * kChannels) {
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, 300.0);
    for (size_t t = 0; t < 200 * kFrames; ++t) {
      double voice = 0;
      for (int k = 1; k <= 12; ++k)
        voice += 2000.0 / k * std::sin(2 * std::numbers::pi * 140.0 * k * double(t) / 48000);
      const double far = 4000 * std::sin(2 * std::numbers::pi * 330.0 * double(t) / 48000);
      for (size_t c = 0; c < kChannels; ++c) {
        capture[t * kChannels + c] = static_cast<int16_t>(voice + 0.3 * far + noise(random));
        render[t * kChannels + c] = static_cast<int16_t>(far);
      }
    }
  }
  const int16_t* capture_at(uint64_t frame) const { return capture.data() + (frame % 200) * kFrames * kChannels; }
  const int16_t* render_at(uint64_t frame) const { return render.data() + (frame % 200) * kFrames * kChannels; }
};

// A post-processor that touches every sample, as a real one would, and counts its frames.
const quorin::rtc_glue::CapturePostProcessorVtable kScalingProcessor{
    [](void*, const quorin::rtc_glue::ProcessingWitness&) noexcept { return true; },
    [](void* self, float* samples, size_t count, int32_t) noexcept {
      ++*static_cast<uint64_t*>(self);
      for (size_t i = 0; i < count; ++i) samples[i] *= 0.9f;
      return true;
    },
    [](void*) noexcept {}};

struct OurProcessing {
  std::unique_ptr<quorin::rtc_glue::AudioPath> path = std::make_unique<quorin::rtc_glue::AudioPath>();
  std::shared_ptr<quorin::rtc_glue::RuntimeLifetimeProbe> probe =
      std::make_shared<quorin::rtc_glue::RuntimeLifetimeProbe>();
  std::shared_ptr<quorin::rtc_glue::RenderActivity> render_activity =
      std::make_shared<quorin::rtc_glue::RenderActivity>(probe);
  rtc::scoped_refptr<quorin::rtc_glue::QuorinAudioProcessing> module;
  uint64_t post_processed = 0;
  OurProcessing() {
    quorin::rtc_glue::RtcRuntime::set_current(probe);
    module = quorin::rtc_glue::build_audio_processing(render_activity, *path);
    path->submit_processing_request(7, 1, probe.get());  // echo, noise, built-in gain
    path->set_active_audio_processing(false, false, 0, probe.get());
    path->set_capture_post_processor(quorin::rtc_glue::CapturePostProcessorWrapper(
        quorin::rtc_glue::CapturePostProcessorBox(&post_processed, &kScalingProcessor)));
  }
  ~OurProcessing() { quorin::rtc_glue::RtcRuntime::set_current(nullptr); }
};

// One frame each way through a processing module, as the transport calls it.
void process_frame(webrtc::AudioProcessing& module, const Signals& signals, uint64_t frame, int16_t* render_out,
                   int16_t* capture_out) {
  module.ProcessReverseStream(signals.render_at(frame), kStereo, kStereo, render_out);
  module.set_stream_delay_ms(20);
  module.ProcessStream(signals.capture_at(frame), kStereo, kStereo, capture_out);
}

double thread_cpu_us() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Each iteration one frame through our module and one through a bare module configured as ours
// applied it, so both see the same load; the counters give CPU µs per frame and the ratio.
void CapturePathBesideBare(benchmark::State& state) {
  OurProcessing ours;
  auto bare = webrtc::AudioProcessingBuilder().SetConfig(ours.module->GetConfig()).Create();
  const Signals signals;
  std::vector<int16_t> render(kFrames * kChannels), capture(kFrames * kChannels);
  uint64_t frame = 0;
  double ours_us = 0, bare_us = 0;
  for (auto _ : state) {
    const double begin = thread_cpu_us();
    process_frame(*ours.module, signals, frame, render.data(), capture.data());
    const double middle = thread_cpu_us();
    process_frame(*bare, signals, frame, render.data(), capture.data());
    bare_us += thread_cpu_us() - middle;
    ours_us += middle - begin;
    ++frame;
    benchmark::DoNotOptimize(capture.data());
  }
  state.counters["ours_us"] = ours_us / double(frame);
  state.counters["bare_us"] = bare_us / double(frame);
  state.counters["ratio"] = ours_us / bare_us;
  state.counters["post_processed"] = double(ours.post_processed);
}
BENCHMARK(CapturePathBesideBare)->Unit(benchmark::kMicrosecond);

// A remote track as the mixer sees it: 10 ms of its own tone at 48 kHz mono.
class ToneTrack : public webrtc::AudioMixer::Source {
 public:
  explicit ToneTrack(int ssrc) : ssrc_(ssrc) {}
  AudioFrameInfo GetAudioFrameWithInfo(int sample_rate_hz, webrtc::AudioFrame* frame) override {
    frame->UpdateFrame(0, nullptr, static_cast<size_t>(sample_rate_hz / 100), sample_rate_hz,
                       webrtc::AudioFrame::kNormalSpeech, webrtc::AudioFrame::kVadActive, 1);
    int16_t* data = frame->mutable_data();
    for (size_t i = 0; i < frame->samples_per_channel(); ++i) {
      data[i] =
          static_cast<int16_t>(3000 * std::sin(2 * std::numbers::pi * (200.0 + 50 * ssrc_) * double(n_++) / 48000));
    }
    return AudioFrameInfo::kNormal;
  }
  int Ssrc() const override { return ssrc_; }
  int PreferredSampleRate() const override { return 48000; }

 private:
  int ssrc_;
  uint64_t n_ = 0;
};

void PlayoutOfEightTracks(benchmark::State& state) {
  OurProcessing ours;
  auto mixer = rtc::make_ref_counted<quorin::rtc_glue::GainMixer>(webrtc::AudioMixerImpl::Create(),
                                                                  ours.render_activity, *ours.path);
  std::vector<std::unique_ptr<ToneTrack>> tracks;
  for (int i = 1; i <= 8; ++i) {
    tracks.push_back(std::make_unique<ToneTrack>(i));
    mixer->AddSource(tracks.back().get());
  }
  webrtc::AudioFrame mixed;
  std::vector<int16_t> device(kFrames * kChannels);
  for (auto _ : state) {
    mixer->Mix(kChannels, &mixed);
    ours.module->ProcessReverseStream(mixed.data(), kStereo, kStereo, device.data());
    benchmark::DoNotOptimize(device.data());
  }
  for (auto& track : tracks) mixer->RemoveSource(track.get());
}
BENCHMARK(PlayoutOfEightTracks)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench_goals::run(argc, argv, {{"CapturePathBesideBare", 1.3}}); }
