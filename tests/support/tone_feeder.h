#pragma once
// The program's test tone fed into an audio source in 10 ms frames from a thread of its own, for
// the tests and the benches. A queued source paces the feed by making it wait for room; a source
// without a queue hands each frame straight on, so then the feed keeps a 10 ms clock of its own.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <stop_token>
#include <thread>

#include "rtc_binding/audio_source.h"
#include "src/native_voice/tone_generator.h"

namespace test_support {

struct ToneFeed {
  float hz = 440;
  bool loud = true;  // frames of silence while not loud
};

class ToneFeeder {
 public:
  explicit ToneFeeder(quorin::rtc_binding::AudioSource source, ToneFeed feed = {})
      : loud_(feed.loud), thread_([this, source = std::move(source), feed](std::stop_token stop) {
          using namespace quorin::native_voice;
          const bool clocked = source.queue_size_samples == 0;
          ToneGenerator tone(feed.hz, std::nullopt);
          std::array<std::int16_t, tone_frame> frame{};
          bool was_loud = false;
          auto next = std::chrono::steady_clock::now();
          while (!stop.stop_requested()) {
            const bool now_loud = loud_;
            if (now_loud) {
              tone.next(frame);
            } else {
              frame.fill(0);
            }
            if (now_loud && !was_loud) {
              onset_ns_ = std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch()).count();
            }
            was_loud = now_loud;
            if (!quorin::rtc_binding::audio_source::capture_frame(source, {frame, tone_rate, 1, tone_frame}))
              failed_ = true;
            if (clocked) {
              next += std::chrono::milliseconds(10);
              std::this_thread::sleep_until(next);
            }
          }
        }) {}

  void set_loud(bool loud) { loud_ = loud; }
  bool failed() const { return failed_; }
  // The steady clock's time in nanoseconds of the first loud frame after silence.
  std::int64_t onset_ns() const { return onset_ns_; }

 private:
  std::atomic<bool> loud_;
  std::atomic<bool> failed_{false};
  std::atomic<std::int64_t> onset_ns_{0};
  std::jthread thread_;  // last, so that it is stopped and joined before the fields above go
};

}  // namespace test_support
