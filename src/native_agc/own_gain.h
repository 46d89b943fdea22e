// The program's own automatic gain: measures speech on each 10 ms frame (before the gain), learns
// the speech level and the noise floor, and moves a gain toward the level the voice should have.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace quorin::native_agc {

enum class AnalysisState : std::uint8_t { Slow = 0, Fast = 1, NotConfigured = 2 };

struct OwnGain {
  double gain_db = 0.0;
  double gain_linear = 1.0;
  double fast_sum = 0.0, fast_weight = 0.0;  // fast speech-power average and its weight sum
  double slow_sum = 0.0, slow_weight = 0.0;  // slow one
  double slow_level_db = 0.0;
  bool has_level = false;
  double run_peak_db = 0.0;
  double noise_power = 0.0, block_min = 0.0;
  std::uint16_t noise_countdown = 0;
  std::uint16_t jump_count = 0;
  std::int8_t jump_direction = 0;
  std::uint64_t frames = 0, speech_frames = 0;
  std::uint32_t run = 0, run_gaps = 0;
  bool latched = false, first_block = true, fast_mode = false, restored = false;
  std::array<double, 260> history{};  // 8 kHz, newest last
  double decimation_sum = 0.0;
  std::uint32_t decimation_fill = 0;
  double highpass = 0.0, highpass_previous = 0.0, highpass_coefficient = 0.0;
  std::array<float, 480> frame{};
  std::uint32_t frame_fill = 0;
  std::uint32_t frame_length = 0, decimation = 0;
  double speech_threshold_db = -60.0;
  AnalysisState state = AnalysisState::NotConfigured;

  bool configured() const { return state != AnalysisState::NotConfigured; }
  bool speech_seen() const { return has_level; }

  // (Re)configures for a rate with an initial gain (a found, finite one is remembered as restored).
  void configure(std::uint32_t rate, bool found, double initial_db);
  // Follows a new rate, keeping the gain and the learned levels.
  void set_rate(std::uint32_t rate);
  // Clears the signal history and run state, keeping the gain and the learned levels.
  void clear();
  // Feeds samples measured before the gain; every full 10 ms frame is analysed.
  void feed(std::span<const float> samples, bool render_active);
  // One full frame.
  void analyse(bool render_active);
};

}  // namespace quorin::native_agc
