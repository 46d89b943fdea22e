/*
 * Produces a 440 Hz stereo tone, 480 equal sample pairs per read, each read paced by a 10 ms
 * sleep; the shared control steers the opening and counts what happened.
 */
#include "platform/audio_devices/simulated_loopback.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace quorin::audio_devices::loopback {
namespace {

class SimulatedSource final : public LoopbackSource {
 public:
  explicit SimulatedSource(std::shared_ptr<SimulatedLoopbackControl> control) : control_(std::move(control)) {}

  std::expected<void, std::string> open() override {
    std::lock_guard guard(control_->lock);
    control_->attempts.fetch_add(1);
    // A refused opening counts in `attempts` but not in `opened`.
    if (control_->refuse) return std::unexpected(*control_->refuse);
    // Copied here, so a later change to the control affects only later openings.
    end_after_ = control_->end_after;
    control_->opened.fetch_add(1);
    return {};
  }

  bool read(std::vector<float>& pairs) override {
    // With a limit of 3, three reads deliver and the fourth returns false without sleeping.
    if (end_after_ && reads_ >= *end_after_) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int i = 0; i < 480; ++i, ++t_) {
      const auto s = static_cast<float>(0.1 * std::sin(2 * std::numbers::pi * 440.0 * double(t_) / 48000.0));
      pairs.push_back(s);
      pairs.push_back(s);
    }
    ++reads_;
    control_->buffers.fetch_add(1);
    return true;
  }

 private:
  std::shared_ptr<SimulatedLoopbackControl> control_;
  std::optional<int> end_after_;
  int reads_ = 0;
  std::uint64_t t_ = 0;
};

}  // namespace

SourceFactory simulated_loopback(std::shared_ptr<SimulatedLoopbackControl> control) {
  return [control] { return std::make_unique<SimulatedSource>(control); };
}

}  // namespace quorin::audio_devices::loopback
