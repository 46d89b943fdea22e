// CPU per 10 ms microphone frame at 48 kHz: the whole capture post-processor with RNNoise, the
// gate, boost, own gain and limiter on, and RNNoise alone. The goal: the chain under 5 % of one
// core, that is under 500 µs per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "rtc_glue/src/webrtc.h"
#include "src/native_dsp/mic_chain.h"
#include "src/native_dsp/post_processor.h"

namespace {

// Two seconds of a voiced sound with pauses over steady noise, cycled frame by frame.
std::vector<float> voice_over_noise() {
  std::vector<float> signal(96000);
  std::mt19937 random(3);
  std::normal_distribution<float> noise(0.0f, 0.01f);
  for (std::size_t t = 0; t < signal.size(); ++t) {
    double v = noise(random);
    if (t % 48000 < 32000) {
      for (int k = 1; k <= 20; ++k) v += 0.05 / k * std::sin(2 * std::numbers::pi * 140.0 * k * double(t) / 48000 + k);
    }
    signal[t] = static_cast<float>(v);
  }
  return signal;
}

void ChainWithRnnoise(benchmark::State& state) {
  quorin::native_dsp::MicSettings settings;
  settings.denoise = true;
  settings.gate_on = true;
  settings.boost = 1.5;
  auto chain = quorin::native_dsp::MicChain::start(settings, "");
  auto probe = std::make_shared<quorin::rtc_glue::RuntimeLifetimeProbe>();
  probe->processing_instance = 1;
  chain->bind_runtime_probe(probe);
  auto rnnoise = quorin::denoise::RnnoiseState::create();
  quorin::native_dsp::PostProcessor processor(
      chain->shared(), std::make_unique<quorin::denoise::RnnoiseState>(std::move(*rnnoise)), true);
  const auto request = chain->shared()->request;
  const auto signal = voice_over_noise();
  std::vector<float> frame(480);
  std::uint64_t sequence = 0;
  for (auto _ : state) {
    const std::size_t at = (sequence % 200) * 480;
    std::copy(signal.begin() + at, signal.begin() + at + 480, frame.begin());
    processor.observe_witness({request.request_id, request.bits, 2, reinterpret_cast<std::uint64_t>(probe.get()), 1,
                               ++sequence, true, false});
    processor.process(frame, 48000);
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["processed"] = chain->applied_status() ? 1 : 0;
}
BENCHMARK(ChainWithRnnoise)->Unit(benchmark::kMicrosecond);

void RnnoiseAlone(benchmark::State& state) {
  auto rnnoise = quorin::denoise::RnnoiseState::create();
  const auto signal = voice_over_noise();
  std::array<float, 480> in{}, out{};
  std::size_t frame = 0;
  for (auto _ : state) {
    const std::size_t at = (frame++ % 200) * 480;
    for (std::size_t i = 0; i < 480; ++i) in[i] = signal[at + i] * 32768.0f;
    benchmark::DoNotOptimize(rnnoise->process(in, out));
  }
}
BENCHMARK(RnnoiseAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
