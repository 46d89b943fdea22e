// A built DeepFilterNet engine: the runtime for one channel with its resamplers, moved from its
// build thread to the audio thread through the chain's hand-over slots.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

#include "platform/denoise/deepfilter_runtime.h"
#include "src/native_dsp/resampler.h"

namespace quorin::native_dsp {

struct DeepFilterEngine {
  std::unique_ptr<quorin::denoise::DeepFilterRuntime> runtime;
  ResamplerPairs resamplers;
  std::array<float, quorin::denoise::kDeepFilterHop> output{};
  std::array<float, quorin::denoise::kDeepFilterHop> input{};
  std::uint8_t failed = 0;
  std::uint8_t dirty = 0;

  // Clears the resampler histories and, after use, the runtime's state (a failure sets failed).
  void reset();
};

// Loads the archive with the installed runtime, checks its frame and warms it up with one hop.
std::expected<std::unique_ptr<DeepFilterEngine>, std::string> build_deepfilter(std::span<const std::uint8_t> model);

}  // namespace quorin::native_dsp
