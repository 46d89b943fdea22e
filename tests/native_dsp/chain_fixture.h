// Drives a chain's post-processor as the audio path would: 10 ms frames with a witness from a
// runtime probe of our own, and a model source whose archive a test can change.
#pragma once

#include <cmath>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "rtc_glue/src/webrtc.h"
#include "src/native_dsp/mic_chain.h"
#include "src/native_dsp/model_source.h"
#include "src/native_dsp/post_processor.h"

namespace quorin_test {

struct SwitchableModel : quorin::native_dsp::ModelSource {
  static std::mutex& lock() {
    static std::mutex m;
    return m;
  }
  static std::optional<std::string>& archive() {
    static std::optional<std::string> a;
    return a;
  }
  static void set(std::optional<std::string> text) {
    std::lock_guard guard(lock());
    archive() = std::move(text);
  }
  std::optional<std::vector<std::uint8_t>> asset(std::string_view path) const override {
    std::lock_guard guard(lock());
    if (path != quorin::native_dsp::kModelAsset || !archive()) return std::nullopt;
    return std::vector<std::uint8_t>(archive()->begin(), archive()->end());
  }
};

struct Rig {
  std::unique_ptr<quorin::native_dsp::MicChain> chain;
  std::shared_ptr<quorin::rtc_glue::RuntimeLifetimeProbe> probe =
      std::make_shared<quorin::rtc_glue::RuntimeLifetimeProbe>();
  std::unique_ptr<quorin::native_dsp::PostProcessor> processor;
  std::uint64_t frame_sequence = 0;
  std::uint64_t t = 0;

  explicit Rig(std::unique_ptr<quorin::native_dsp::MicChain> c, bool bind = true) : chain(std::move(c)) {
    probe->processing_instance = 7;
    if (bind) chain->bind_runtime_probe(probe);
    auto rnnoise = quorin::denoise::RnnoiseState::create();
    processor = std::make_unique<quorin::native_dsp::PostProcessor>(
        chain->shared(), std::make_unique<quorin::denoise::RnnoiseState>(std::move(*rnnoise)), chain->native_owned());
  }

  // The witness the module would give with the chain's current request.
  quorin::rtc_glue::ProcessingWitness witness(bool stable = true) {
    std::lock_guard e(chain->shared()->request_lock);
    const auto& r = chain->shared()->request;
    return {r.request_id, r.bits, stable ? 2u : 3u, reinterpret_cast<std::uint64_t>(probe.get()), 7, ++frame_sequence,
            stable,       false};
  }

  std::vector<float> tone(double amplitude, std::uint32_t rate = 48000) {
    std::vector<float> frame(rate / 100);
    for (auto& s : frame)
      s = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * 440.0 * double(t++) / rate));
    return frame;
  }

  // A voiced, speech-like frame: a 140 Hz fundamental with falling harmonics.
  std::vector<float> voice_frame(double amplitude) {
    std::vector<float> frame(480);
    for (auto& s : frame) {
      double v = 0;
      for (int k = 1; k <= 20; ++k)
        v += amplitude / k * std::sin(2 * std::numbers::pi * 140.0 * k * double(t) / 48000 + k);
      s = static_cast<float>(v);
      ++t;
    }
    processor->observe_witness(witness());
    processor->process(frame, 48000);
    return frame;
  }

  // One frame through the post-processor; returns the samples as they came out.
  std::vector<float> frame(std::optional<quorin::rtc_glue::ProcessingWitness> w, double amplitude = 0.1,
                           std::uint32_t rate = 48000) {
    auto samples = tone(amplitude, rate);
    if (w) processor->observe_witness(*w);
    processor->process(samples, rate);
    return samples;
  }
  std::vector<float> admitted_frame(double amplitude = 0.1) { return frame(witness(), amplitude); }
};

inline quorin::native_dsp::MicSettings settings_with(bool denoise, bool gate_on = true) {
  quorin::native_dsp::MicSettings s;
  s.denoise = denoise;
  s.gate_on = gate_on;
  return s;
}

inline quorin::rtc_binding::AudioPathCounters counters(std::uint64_t capture_frames = 0,
                                                       std::uint64_t post_max_ns = 0) {
  quorin::rtc_binding::AudioPathCounters c;
  c.capture_frames = capture_frames;
  c.post_processing_ns_max = post_max_ns;
  c.capture_rate_hz = 48000;
  c.processing_rate_hz = 48000;
  return c;
}

template <class Event>
std::vector<Event> of_kind(const std::vector<quorin::native_dsp::MicEvent>& events) {
  std::vector<Event> out;
  for (const auto& e : events) {
    if (const auto* p = std::get_if<Event>(&e)) out.push_back(*p);
  }
  return out;
}

}  // namespace quorin_test
