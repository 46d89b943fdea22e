// A spoken phrase (a 16-bit mono WAV made by espeak-ng at test-build time) at 48 kHz with steady
// white noise added at a chosen level, kept beside the clean speech for classifying frames.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace quorin_test {

struct SpokenFixture {
  std::vector<float> clean;  // 48 kHz, peak at -6 dBFS
  std::vector<float> noisy;  // clean plus the noise
};

inline std::vector<float> read_wav_mono16(const std::string& path, std::uint32_t& rate) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> samples;
  rate = 0;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    std::uint32_t size = 0;
    std::memcpy(&size, &bytes[at + 4], 4);
    const std::string id(&bytes[at], 4);
    if (id == "fmt ") std::memcpy(&rate, &bytes[at + 12], 4);
    if (id == "data") {
      const std::size_t end = std::min<std::size_t>(bytes.size(), at + 8 + size);
      for (std::size_t i = at + 8; i + 1 < end; i += 2) {
        std::int16_t s = 0;
        std::memcpy(&s, &bytes[i], 2);
        samples.push_back(s / 32768.0f);
      }
      break;
    }
    at += 8 + size + (size & 1);
  }
  return samples;
}

inline SpokenFixture spoken_fixture(const std::string& wav, double noise_dbfs) {
  std::uint32_t rate = 0;
  const auto speech = read_wav_mono16(wav, rate);
  SpokenFixture f;
  if (speech.empty() || rate == 0) return f;
  // Linear interpolation is enough for a test phrase; half a second of silence on both ends.
  const std::size_t lead = 24000;
  const auto length = static_cast<std::size_t>(speech.size() * 48000.0 / rate);
  f.clean.assign(lead, 0.0f);
  float peak = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const double pos = i * static_cast<double>(rate) / 48000.0;
    const auto k = static_cast<std::size_t>(pos);
    const double t = pos - k;
    const float a = speech[std::min(k, speech.size() - 1)];
    const float b = speech[std::min(k + 1, speech.size() - 1)];
    f.clean.push_back(static_cast<float>(a + (b - a) * t));
    peak = std::max(peak, std::abs(f.clean.back()));
  }
  f.clean.resize(f.clean.size() + lead, 0.0f);
  f.clean.resize(f.clean.size() / 480 * 480);
  const float scale = peak > 0 ? 0.5f / peak : 1.0f;
  for (auto& s : f.clean) s *= scale;
  std::mt19937 random(7);
  std::normal_distribution<float> noise(0.0f, static_cast<float>(std::pow(10.0, noise_dbfs / 20.0)));
  f.noisy = f.clean;
  for (auto& s : f.noisy) s += noise(random);
  return f;
}

}  // namespace quorin_test
