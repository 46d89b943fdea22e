// The measuring half of the echo reference: drains the capture and render tap queues, turns each
// into a box-filtered signal of about 4000 samples per second with its own clock, pairs the two in
// absolute time and feeds the pairs to a slow and a fast echo detector.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "rtc_binding/audio_path.h"
#include "src/native_echo/echo_detector.h"

namespace quorin::native_echo {

using rtc_binding::TapFrame;

struct TapStream {
  std::uint32_t rate = 0, block = 0, fill = 0;
  float sum = 0.0f;
  std::deque<float> samples;
  std::uint64_t base = 0;
  std::deque<std::int64_t> origins;
  std::uint64_t total = 0, frames = 0;

  void reset(std::uint32_t new_rate);
  void feed(std::span<const float> frame, std::int32_t frame_rate, std::int64_t timestamp_ns);
  void trim();
  std::int64_t min_origin() const;
};

enum class Role { Watch, Causality };

// What a deciding detector found.
struct EchoFinding {
  bool empty = true;  // the last analysis found too little signal
  double lag_ms = 0.0, z = 0.0, left_z = 0.0;
  std::optional<double> gain_db;
  bool fast = false;  // the fast detector decided
};

class EchoMeasurement {
 public:
  // Pops one tap frame into the buffer (samples = 0 when the queue is empty).
  using PopTap = std::function<TapFrame(bool render, std::span<float> buffer)>;

  // Drains both queues and feeds the detectors for a role; a finding when one decided on this call.
  std::optional<EchoFinding> measure(Role role, const PopTap& pop);
  // Drops the detectors and resets both streams.
  void drop();
  bool has_detectors() const { return detectors_ != nullptr; }

  std::uint64_t capture_frames = 0, render_frames = 0, pairs_fed = 0;
  TapStream capture, render;

 private:
  struct Detectors {
    EchoDetector a{4096, 8.0, -45.0, false};
    EchoDetector b{1024, 10.0, -30.0, true};
    Role role;
    int decided_by = 0;  // 0 none, 1 A, 2 B
    explicit Detectors(Role r) : role(r) {}
  };
  std::unique_ptr<Detectors> detectors_;
  std::array<float, 480> scratch_{};
};

// ", эхо {:.1} дБ" with a gain, empty without one.
std::string echo_label(std::optional<double> gain_db);

}  // namespace quorin::native_echo
