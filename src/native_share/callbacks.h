#pragma once
// The share's encoder callbacks: the capture's access units go to the published track's source,
// and the source's key-frame requests and rate updates, lowered by the viewers' ceiling, go back
// to the encoder. Called on the capture's threads; the share's counters are kept on the way.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "rtc_binding/video_source.h"
#include "src/screen_encoder/control.h"

namespace quorin::native_share {

struct ShareCounters {
  std::atomic<std::uint64_t> keyframes{0};
  std::atomic<std::uint64_t> rejected{0};
  std::atomic<std::uint64_t> keyframe_requests{0};
  std::atomic<std::uint64_t> target_bitrate{0};
  std::atomic<std::uint64_t> lowest_target{0};
  std::atomic<std::uint64_t> lowest_ceiling{0};
};

// The source of the published track: empty until the publication has finished.
struct SourceSlot {
  std::mutex mutex;
  std::optional<rtc_binding::VideoSource> source;
};

struct ShareCells {
  std::shared_ptr<SourceSlot> source = std::make_shared<SourceSlot>();
  std::shared_ptr<ShareCounters> counters = std::make_shared<ShareCounters>();
  std::shared_ptr<std::atomic<std::uint32_t>> viewer_ceiling = std::make_shared<std::atomic<std::uint32_t>>(0);
  std::shared_ptr<std::atomic<std::uint64_t>> rate_generation = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::shared_ptr<std::atomic<bool>> unconstrained = std::make_shared<std::atomic<bool>>(false);
};

struct RateDecision {
  std::optional<std::uint32_t> bitrate;
  bool keyframe = false;
  bool ceiling_active = false;
};

class ShareCallbacks final : public screen_encoder::ShareSink {
 public:
  // `is_current`: whether the share's request is still the gate's current one.
  ShareCallbacks(ShareCells cells, std::uint32_t bitrate_cap, std::uint32_t initial_bitrate,
                 std::function<bool()> is_current);

  void frame_sink(const screen_encoder::AccessUnit& unit, std::uint32_t width, std::uint32_t height);
  RateDecision rate_poll();
  // The poll's decision from what it took of the source (without a source: nothing).
  RateDecision decide_poll(bool keyframe, std::optional<rtc_binding::RateUpdate> update);
  void keyframe_flag(bool flag);

  void deliver(const screen_encoder::AccessUnit& unit, std::uint32_t width, std::uint32_t height) override {
    frame_sink(unit, width, height);
  }
  Poll poll() override;
  void set_keyframe_flag(bool flag) override { keyframe_flag(flag); }
  std::uint32_t starting_bitrate() const override { return initial_bitrate_; }

 private:
  // Step 5 of a poll: the bitrate to apply from the estimate and the ceiling.
  std::uint32_t decide(std::uint32_t ceiling);

  ShareCells cells_;
  std::uint32_t cap_;
  std::uint32_t initial_bitrate_;
  std::function<bool()> is_current_;
  // The poll's own state; one caller at a time.
  bool has_rate_ = false;
  std::uint32_t estimate_ = 0;
  std::uint32_t seen_ceiling_ = 0;
  std::uint64_t last_raw_ = 0;
};

}  // namespace quorin::native_share
