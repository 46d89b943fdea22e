#pragma once
// The screen sound's capture on the thread "quoval-audio-loopback": runs of the process loopback,
// one after another while the route is rebuilt, each pumping a packet or 40 ms of silence into
// the sink at least every 40 ms; the thread body turns the end of the runs into a status.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/audio_devices/process_loopback.h"
#include "src/screen_capture/sound_worker.h"
#include "src/screen_sound/status.h"

namespace quorin::screen_sound {

using audio_devices::loopback::LoopbackTarget;
using screen_capture::LoopbackCounters;
using screen_capture::LoopbackWorker;

inline constexpr std::size_t kSilenceBytes = 15360;  // 1920 frames, 40 ms
inline constexpr auto kPacketWait = std::chrono::milliseconds(40);
inline constexpr auto kActivationWait = std::chrono::milliseconds(3000);
inline constexpr auto kStartReportLimit = std::chrono::seconds(6);
inline constexpr char kOwnerChanged[] = "output-owner-changed";
inline constexpr char kRouteUnstable[] = "output-route-unstable";
inline constexpr char kNoReport[] = "захват не доложил о запуске за отведённое время";
inline constexpr char kThreadCrashed[] = "поток захвата упал";
inline constexpr char kActivationTimeout[] = "устройство не ответило за три секунды";

// The stage a capture is in: "before-start", "route-ready", "silence" or "packet".
class StageCell {
 public:
  void set(std::string_view stage);
  std::string get() const;

 private:
  mutable std::mutex lock_;
  std::string stage_ = "before-start";
};

// Where a run's target comes from, and the check of every stage change.
class TargetSource {
 public:
  virtual ~TargetSource() = default;
  virtual std::expected<LoopbackTarget, std::string> resolve() = 0;
  // `activated` is the target the current run was activated with.
  virtual std::expected<void, std::string> on_stage(const std::string& stage, const LoopbackTarget& activated) = 0;
};

using Sink = std::function<void(std::span<const std::uint8_t>)>;

struct CaptureRun {
  audio_devices::loopback::ProcessLoopback& loopback;
  const std::atomic<bool>& stop;
  StageCell& stage;
  TargetSource& source;
  LoopbackCounters& counters;
  std::function<void()> started;  // the stream runs
  const Sink& sink;
};

// Success when stopped; else the failure text of the run that ended it.
std::expected<void, std::string> run_capture(const CaptureRun& run);

struct CaptureRequest {
  std::shared_ptr<audio_devices::loopback::ProcessLoopback> loopback;
  std::shared_ptr<TargetSource> source;
  Sink sink;
  std::optional<ScreenAudioStatusSink> status;  // none: no page hears of the end
};

// Starts the thread and waits at most 6 s for its start report.
std::expected<LoopbackWorker, std::string> start_capture_thread(CaptureRequest request);

}  // namespace quorin::screen_sound
