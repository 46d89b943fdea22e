/*
 * Stands in for everything around a screen-sound capture, so that tests can steer its inputs and
 * read its outputs. Messages, window owners, stages and pushed bytes sit in plain containers
 * behind a mutex each, because a capture's worker may touch them while the test does. The helpers
 * hand out callbacks that capture their own address, so a page or a push record must outlive the
 * channels and sinks made from it. Tests that need time to pass derive from the virtual clock
 * fixture and wait through its polling helper.
 */
#pragma once
// What the screen-sound tests share: a page that records what its channels receive, windows the
// test places, a target source the test steers, and the virtual capture clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "platform/audio_devices/simulated_process_loopback.h"
#include "platform/capture/clock.h"
#include "platform/desktop/windows.h"
#include "platform/shell/page_channel.h"
#include "src/screen_sound/capture.h"
#include "tests/support/paused_child.h"

namespace quorin::screen_sound::testing {

using namespace std::chrono_literals;
namespace clock = capture::clock;
namespace lb = audio_devices::loopback;

// A page: every message its channels took, in order; once `gone` it takes nothing.
class RecordingPage {
 public:
  shell::PageChannel channel(std::uint32_t id) {
    // The channel id is ignored, so channels made from one page share a single list; tests that
    // need them apart use two pages.
    return shell::PageChannel(id, [this](std::uint32_t, std::optional<shell::ChannelMessage> message) {
      std::lock_guard guard(lock);
      if (gone) return shell::RoadAnswer(false);
      // A call without a message is accepted but leaves no record.
      if (message) messages.push_back(std::move(*message));
      return shell::RoadAnswer(true);
    });
  }
  std::vector<shell::Json> records() {
    std::lock_guard guard(lock);
    std::vector<shell::Json> out;
    for (const auto& m : messages) {
      if (auto* json = std::get_if<shell::Json>(&m)) out.push_back(*json);
    }
    return out;
  }
  std::vector<shell::Bytes> chunks() {
    std::lock_guard guard(lock);
    std::vector<shell::Bytes> out;
    for (const auto& m : messages) {
      if (auto* bytes = std::get_if<shell::Bytes>(&m)) out.push_back(*bytes);
    }
    return out;
  }
  // Takes no lock itself: records() does, and locking this mutex twice on one thread is not
  // allowed.
  std::vector<std::string> codes() {
    std::vector<std::string> out;
    for (const auto& r : records()) out.push_back(r.at("code").get<std::string>());
    return out;
  }

  std::mutex lock;
  std::vector<shell::ChannelMessage> messages;
  bool gone = false;
};

class PlacedWindows final : public desktop::Windows {
 public:
  bool exists(std::int64_t window) override {
    std::lock_guard guard(lock);
    return owners.contains(window);
  }
  std::optional<std::uint32_t> owner(std::int64_t window) override {
    std::lock_guard guard(lock);
    auto found = owners.find(window);
    if (found == owners.end()) return std::nullopt;
    return found->second;
  }
  // Placing a window again replaces its owner, which is how a test imitates a reused window id.
  void place(std::int64_t window, std::uint32_t pid) {
    std::lock_guard guard(lock);
    owners[window] = pid;
  }
  void close(std::int64_t window) {
    std::lock_guard guard(lock);
    owners.erase(window);
  }

  std::mutex lock;
  std::map<std::int64_t, std::uint32_t> owners;
};

// A target source with a fixed target; `fail_at` fails the named stage with `failure`.
class SteeredSource final : public TargetSource {
 public:
  explicit SteeredSource(lb::LoopbackTarget target) : target_(target) {}
  std::expected<LoopbackTarget, std::string> resolve() override {
    clock::Duration pause{};
    {
      std::lock_guard guard(lock);
      ++resolves;
      if (throws) throw std::runtime_error("route watch broke");
      // Taking the stall resets it, so one resolve is slowed and the next runs at full speed. A
      // throw above leaves it pending.
      pause = std::exchange(stall, clock::Duration{});
    }
    // Sleeps with the lock released, so the test can still read or change the source meanwhile.
    clock::sleep_for(pause);
    return target_;
  }
  std::expected<void, std::string> on_stage(const std::string& stage, const LoopbackTarget&) override {
    std::lock_guard guard(lock);
    // Recorded before the failure is decided, so the stage that fails is in the list too.
    stages.push_back(stage);
    if (fail_at && *fail_at == stage) return std::unexpected(failure);
    return {};
  }

  std::mutex lock;
  std::optional<std::string> fail_at;
  std::string failure;
  bool throws = false;
  clock::Duration stall{};  // the next resolve takes this long
  int resolves = 0;
  std::vector<std::string> stages;

 private:
  lb::LoopbackTarget target_;
};

// What the sink took, with the capture clock's time of each push.
struct Pushes {
  std::mutex lock;
  std::vector<std::pair<clock::Instant, std::vector<std::uint8_t>>> taken;
  Sink sink() {
    return [this](std::span<const std::uint8_t> bytes) {
      std::lock_guard guard(lock);
      // The span is just a view of the caller's bytes, so they are copied to outlast the call.
      taken.emplace_back(clock::now(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    };
  }
  std::size_t count() {
    std::lock_guard guard(lock);
    return taken.size();
  }
};

class VirtualClock : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock has to be virtual before this thread joins it as a participant.
    clock::use_virtual();
    self.emplace();
    self->enter();
  }
  void TearDown() override {
    // Workers go first, then this thread's participation, and the real clock returns last, when
    // nothing here depends on virtual time.
    workers.clear();
    self.reset();
    clock::use_real();
  }
  // Polls every 10 ms of capture time and asks once more at the end, so a condition met right at
  // the limit still counts. The condition may be called again after it held, so it must tolerate
  // repetition.
  template <class Done>
  bool run_until(Done done, clock::Duration limit = 30s) {
    const auto until = clock::now() + limit;
    while (!done() && clock::now() < until) clock::sleep_for(10ms);
    return done();
  }

  std::optional<clock::Participant> self;
  std::vector<LoopbackWorker> workers;
};

using Sleeper = test_support::PausedChild;

// The strength of one frequency in the left channel of f32 stereo bytes (Goertzel).
inline double tone_power(const std::vector<std::uint8_t>& bytes, double hz) {
  // A frame is two 4-byte floats; a trailing partial frame is dropped.
  const std::size_t frames = bytes.size() / 8;
  const double w = 2 * std::numbers::pi * hz / 48000.0;
  double s1 = 0, s2 = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    float left = 0;
    // Copied because a byte buffer promises no alignment for floats.
    std::memcpy(&left, bytes.data() + i * 8, sizeof(float));
    const double s = left + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  // The result grows with length: a matching sine of amplitude 0.25 over 48000 frames gives about
  // 0.0625 x 48000 / 4 = 750. Compare values from the same bytes. Empty input gives 0.
  return (s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) / double(frames ? frames : 1);
}

}  // namespace quorin::screen_sound::testing
