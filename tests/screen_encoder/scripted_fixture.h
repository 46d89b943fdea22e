#pragma once
// Scripted encoders on the virtual clock, and a share sink that records what reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/clock.h"
#include "platform/h264_encoder/scripted.h"
#include "src/screen_encoder/control.h"

namespace quorin::screen_encoder::testing {

namespace clock = capture::clock;
using namespace std::chrono_literals;

inline std::shared_ptr<h264::Script> script(std::string name = "a") {
  auto s = std::make_shared<h264::Script>();
  s->name = std::move(name);
  return s;
}

inline std::shared_ptr<h264::Adapter> adapter_of(std::vector<std::shared_ptr<h264::Script>> scripts,
                                                 std::uint32_t vendor = 0x10DE) {
  return h264::scripted_adapter({vendor, 7}, std::move(scripts));
}

// Hands out one adapter per encoder made: the n-th creation gets the n-th (the last one repeats).
class SequenceAdapter final : public h264::Adapter {
 public:
  explicit SequenceAdapter(std::vector<std::shared_ptr<h264::Adapter>> adapters) : adapters_(std::move(adapters)) {}
  std::expected<h264::DeviceInfo, std::string> describe() override { return adapters_.front()->describe(); }
  std::expected<std::vector<std::shared_ptr<h264::Activate>>, std::string> encoders(std::uint64_t luid) override {
    std::lock_guard lock(mutex_);
    const std::size_t at = std::min(next_++, adapters_.size() - 1);
    return adapters_[at]->encoders(luid);
  }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<h264::Adapter>> adapters_;
  std::size_t next_ = 0;
};

class RecordingSink final : public ShareSink {
 public:
  void deliver(const AccessUnit& unit, std::uint32_t width, std::uint32_t height) override {
    units.push_back(unit);
    sizes.push_back({width, height, 0});
  }
  Poll poll() override {
    Poll out = next;
    next.has_rate = false;
    next.keyframe_requested = false;
    return out;
  }
  void set_keyframe_flag(bool flag) override { flags.push_back(flag); }
  std::uint32_t starting_bitrate() const override { return start; }

  std::uint32_t start = 2'000'000;
  Poll next;
  std::vector<AccessUnit> units;
  std::vector<LadderStep> sizes;
  std::vector<bool> flags;
};

// A delta unit of `size` bytes in all.
inline Bytes delta_of(std::size_t size) {
  Bytes unit(std::max<std::size_t>(size, 6), 0x9A);
  unit[0] = unit[1] = unit[2] = 0;
  unit[3] = 1;
  unit[4] = 0x41;
  return unit;
}

inline Bytes frame_bytes(std::uint32_t w, std::uint32_t h) {
  return Bytes(static_cast<std::size_t>(w) * h * 3 / 2, 0x80);
}

inline std::size_t count_calls(const h264::Script& s, const std::string& prefix) {
  return static_cast<std::size_t>(
      std::count_if(s.calls.begin(), s.calls.end(), [&](const std::string& c) { return c.starts_with(prefix); }));
}

class VirtualClock : public ::testing::Test {
 protected:
  void SetUp() override {
    clock::use_virtual();
    self.emplace();
    self->enter();
  }
  void TearDown() override {
    control.reset();
    self.reset();
    clock::use_real();
  }

  void make_control(std::uint32_t fps, std::uint32_t w = 1920, std::uint32_t h = 1080) {
    control = new_control(sink, fps, StopFlags{stop, nullptr});
    auto answered = configure_source(*control, w, h, 1920, fps);
    ASSERT_TRUE(answered);
  }

  Outcome drive_frame(std::uint32_t w, std::uint32_t h) {
    const Bytes bytes = frame_bytes(w, h);
    return drive(*control, device, Nv12Frame{bytes, w, h}, clock::wall_us());
  }

  // Runs frames of the size at `fps` for `span` of virtual time.
  void run_frames(std::uint32_t w, std::uint32_t h, std::uint32_t fps, clock::Duration span,
                  const std::function<void()>& each = {}) {
    const auto end = clock::now() + span;
    const auto step = std::chrono::duration_cast<clock::Duration>(1s) / fps;
    while (clock::now() < end) {
      if (each) each();
      ASSERT_TRUE(drive_frame(w, h));
      clock::sleep_for(step);
    }
  }

  // Waits (on the virtual clock) until the preparation thread's result is in the slot or refused.
  void settle_preparation() {
    for (int i = 0; i < 5000 && (control->slot.in_flight || control->job); ++i) {
      clock::sleep_for(1ms);
      poll_prepare_thread(*control);
    }
    ASSERT_FALSE(control->slot.in_flight);
  }

  std::optional<clock::Participant> self;
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<h264::Adapter> device;
  std::unique_ptr<EncoderControl> control;
};

}  // namespace quorin::screen_encoder::testing
