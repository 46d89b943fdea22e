// The RNNoise recurrent denoiser with its built-in weights: one state per stream, 480-sample frames
// at 48 kHz in 16-bit scale (full scale 32768).
#pragma once

#include <expected>
#include <memory>
#include <span>
#include <string>

namespace quorin::denoise {

inline constexpr std::size_t kRnnoiseFrame = 480;

class RnnoiseState {
 public:
  // Makes a state with the network's weights; an out-of-memory or trapped network is an error text.
  static std::expected<RnnoiseState, std::string> create();

  RnnoiseState(RnnoiseState&&) noexcept;
  RnnoiseState& operator=(RnnoiseState&&) noexcept;
  ~RnnoiseState();

  // Back to silence, as a freshly made state.
  void reset();
  // One frame; returns the voice probability, or an error text when the network trapped.
  std::expected<float, std::string> process(std::span<const float, kRnnoiseFrame> in,
                                            std::span<float, kRnnoiseFrame> out);

  struct Instance;

 private:
  explicit RnnoiseState(std::unique_ptr<Instance> instance);
  std::unique_ptr<Instance> instance_;
};

}  // namespace quorin::denoise
