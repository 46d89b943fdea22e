#pragma once
// The capture thread's side of the screen encoder: the running pipeline it feeds frame by frame,
// a prepared one waiting for its size, the preparation thread, the back-off of refused steps, the
// ladder of sizes and rates with its measurements, and the consumer that takes the units.
#include <atomic>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "src/screen_encoder/ladder.h"
#include "src/screen_encoder/pipeline.h"

namespace quorin::screen_encoder {

// The consumer of the units: the native share's pre-encoded video source.
class ShareSink {
 public:
  struct Poll {
    bool has_rate = false;
    std::uint32_t rate = 0;
    bool keyframe_requested = false;
    bool ceiling_active = false;
  };
  virtual ~ShareSink() = default;
  virtual void deliver(const AccessUnit& unit, std::uint32_t width, std::uint32_t height) = 0;
  // Takes (and clears) a pending key-frame request and a pending bitrate update.
  virtual Poll poll() = 0;
  virtual void set_keyframe_flag(bool flag) = 0;
  virtual std::uint32_t starting_bitrate() const = 0;
};

using StepKey = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;
inline StepKey key_of(const LadderStep& step) { return {step.width, step.height, step.fps}; }

struct Backoff {
  std::uint32_t refusals = 0;  // at most 6
  clock::Instant until;
};

struct Prepared {
  std::unique_ptr<EncoderPipeline> pipeline;
  clock::Duration took{};
};
using PrepareResult = std::expected<Prepared, std::string>;

// The one-message channel of a preparation thread.
struct PrepareChannel {
  std::mutex mutex;
  std::optional<PrepareResult> result;
  bool crashed = false;
  std::atomic<bool> finished{false};  // the thread's last act
};

struct PrepareJob {
  std::shared_ptr<PrepareChannel> channel;
  std::shared_ptr<std::atomic<bool>> stop;
  std::thread thread;
};

struct PreparedSlot {
  LadderStep ready_for;
  std::optional<Prepared> prepared;
  bool in_flight = false;
  LadderStep requested;
};

struct WindowEntry {
  clock::Instant at;
  std::uint64_t bytes = 0;
  std::uint32_t target = 0;
};

// An NV12 frame of the capture: packed rows, width × height × 3 / 2 bytes.
struct Nv12Frame {
  std::span<const std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct StopFlags {
  std::shared_ptr<std::atomic<bool>> first;
  std::shared_ptr<std::atomic<bool>> second;
  bool set() const { return (first && first->load()) || (second && second->load()); }
};

struct EncoderControl {
  EncoderControl() = default;
  EncoderControl(const EncoderControl&) = delete;
  EncoderControl& operator=(const EncoderControl&) = delete;
  ~EncoderControl();

  std::optional<PrepareJob> job;
  PreparedSlot slot;
  std::map<StepKey, Backoff> backoff;
  std::function<void()> wake_sender;

  std::deque<WindowEntry> window;
  std::optional<clock::Instant> window_started_at;
  std::vector<LadderStep> ladder;
  std::size_t ladder_index = 0;
  std::uint32_t ladder_source_width = 0;
  std::uint32_t ladder_source_height = 0;
  std::optional<clock::Instant> share_started_at;
  std::optional<clock::Instant> overshoot_since;
  std::optional<clock::Instant> recovery_since;
  std::optional<clock::Instant> last_change_at;
  std::optional<clock::Instant> cost_since;
  std::map<StepKey, std::uint32_t> left_at;

  bool viewer_ceiling_active = false;
  std::deque<clock::Instant> frame_times;
  double bitrate_factor = 1.0;
  std::unique_ptr<EncoderPipeline> active;
  std::shared_ptr<ShareSink> sink;
  StopFlags stop;
  std::int64_t last_delivered_us = 0;
  std::uint64_t total_dropped = 0;
  std::uint32_t target_bitrate = 0;
};

LadderStep step_of(const EncoderPipeline& pipeline);

// --- drive (control.cpp)
std::unique_ptr<EncoderControl> new_control(std::shared_ptr<ShareSink> sink, std::uint32_t fps, StopFlags stop);
std::expected<LadderStep, std::string> configure_source(EncoderControl& control, std::uint32_t width,
                                                        std::uint32_t height, std::uint32_t max_side,
                                                        std::uint32_t fps);
bool transition_ready(EncoderControl& control, const std::shared_ptr<h264::Adapter>& device, std::uint32_t width,
                      std::uint32_t height, std::uint32_t fps);
void set_wake_sender(EncoderControl& control, std::function<void()> sender);
Outcome drive(EncoderControl& control, const std::shared_ptr<h264::Adapter>& device, const Nv12Frame& frame,
              std::uint64_t timestamp_us);
Outcome idle_tick(EncoderControl& control, std::uint64_t timestamp_us);
void poll_consumer(EncoderControl& control);
void apply_bitrate(EncoderControl& control);
std::uint32_t effective_bitrate(EncoderControl& control, std::uint32_t fps, clock::Instant now);
std::expected<std::vector<AccessUnit>, std::string> take_output_units(EncoderPipeline& pipeline);
// The dropped-frame figure of the capture statistics.
std::uint64_t dropped_total(const EncoderControl& control);

// --- preparation and swap (prepare.cpp)
inline constexpr char kPrepareThreadName[] = "screen-encoder-prepare";
void start_prepare_thread(EncoderControl& control, const std::shared_ptr<h264::Adapter>& device);
void poll_prepare_thread(EncoderControl& control);
std::expected<std::unique_ptr<EncoderPipeline>, std::string> prepare_on_worker(h264::Adapter& device,
                                                                               const EncoderParams& params,
                                                                               const std::atomic<bool>& stop);
void prepare_thread_main(std::shared_ptr<std::atomic<bool>> stop, std::shared_ptr<h264::Adapter> device,
                         EncoderParams params, std::shared_ptr<PrepareChannel> channel);
std::optional<std::pair<LadderStep, std::string>> accept_prepared(PreparedSlot& slot, PrepareResult result,
                                                                  const LadderStep& current_target);
void reject_transition(EncoderControl& control, const LadderStep& step, const std::string& message);
// Records one more refusal of the step: 30 seconds away after the first, 60 after every later one.
void record_refusal(EncoderControl& control, const LadderStep& step);
// Swaps a candidate in after its probe; a refused swap leaves the running pipeline as it was.
Outcome swap(EncoderControl& control, const std::shared_ptr<h264::Adapter>& device, const Nv12Frame& frame,
             std::uint64_t timestamp_us);

// --- ladder and delivery (adapt.cpp)
LadderStep current_target(const EncoderControl& control);
void rebuild_ladder(EncoderControl& control, std::uint32_t width, std::uint32_t height, std::uint32_t max_side,
                    std::uint32_t fps);
void clear_timers(EncoderControl& control);
Outcome adapt_source(EncoderControl& control);

}  // namespace quorin::screen_encoder
