// The sound server's devices through a private PulseAudio daemon that each test starts in a
// temporary folder with null devices: listing with our ids, default and plug reports, 10 ms
// streams that play and hear themselves back through the loopback, and devices that go away.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <numbers>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/audio_devices/pulse.h"
#include "platform/audio_devices/pulse_loopback.h"
#include "tests/support/pulse_daemon.h"
#include "tests/audio_devices/zero_crossings.h"

namespace {

using quorin::audio_devices::tones::frequency_of;

using test_support::PulseDaemon;

using namespace std::chrono_literals;
using quorin::audio_devices::DeviceEvent;
using quorin::audio_devices::DeviceEventKind;
using quorin::audio_devices::Direction;
namespace fs = std::filesystem;

// Device events as they arrive, with a wait for the n-th.
class Events {
 public:
  explicit Events(quorin::audio_devices::Backend& backend) {
    backend.on_device_event([this](const DeviceEvent& event) {
      std::lock_guard guard(lock_);
      seen_.push_back(event);
      arrived_.notify_all();
    });
  }
  std::vector<DeviceEvent> wait_for(size_t count) {
    std::unique_lock guard(lock_);
    arrived_.wait_for(guard, 5s, [&] { return seen_.size() >= count; });
    // Late extras would show up here too.
    guard.unlock();
    std::this_thread::sleep_for(100ms);
    guard.lock();
    return seen_;
  }

 private:
  std::mutex lock_;
  std::condition_variable arrived_;
  std::vector<DeviceEvent> seen_;
};

// The tone without its quiet stretches (before it starts, after it ends, and where a loaded machine let
// the player run dry): the pitch of what was heard, not of how often it was heard.
std::vector<int16_t> without_gaps(const std::vector<int16_t>& samples) {
  constexpr size_t gap = 48;  // a millisecond; a 440 Hz tone is never this quiet for so long
  std::vector<int16_t> kept;
  size_t quiet = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    quiet = std::abs(samples[i]) < 200 ? quiet + 1 : 0;
    kept.push_back(samples[i]);
    if (quiet == gap) kept.resize(kept.size() - gap);
    if (quiet > gap) kept.pop_back();
  }
  return kept;
}

TEST(PulseDevices, ListsDevicesByOurIdsAndReportsPlugsAndDefaultChanges) {
  START_DAEMON(daemon);
  auto& backend = daemon.backend();
  const auto speakers = backend.devices(Direction::Playout);
  ASSERT_EQ(speakers.size(), 1u);
  EXPECT_EQ(speakers[0].id, "playout:quorin_out");
  EXPECT_EQ(speakers[0].name, "Колонки");
  EXPECT_TRUE(speakers[0].is_default);
  // The sink's monitor records what it plays: it is no microphone.
  const auto mics = backend.devices(Direction::Recording);
  ASSERT_EQ(mics.size(), 1u);
  EXPECT_EQ(mics[0].id, "recording:quorin_in");
  EXPECT_EQ(mics[0].name, "Микрофон");
  EXPECT_TRUE(mics[0].is_default);

  Events events(backend);
  const std::string module = daemon.pactl({"load-module", "module-null-sink", "rate=48000", "sink_name=headset",
                                           "sink_properties=device.description=Гарнитура"});
  ASSERT_FALSE(module.empty());
  events.wait_for(1);
  EXPECT_EQ(backend.devices(Direction::Playout).size(), 2u);
  daemon.pactl({"set-default-sink", "headset"});
  events.wait_for(2);
  EXPECT_TRUE(backend.devices(Direction::Playout)[1].is_default);
  daemon.pactl({"unload-module", module});
  const auto seen = events.wait_for(4);

  const std::vector<std::tuple<DeviceEventKind, Direction, std::string>> expected = {
      {DeviceEventKind::Added, Direction::Playout, "playout:headset"},
      {DeviceEventKind::DefaultChanged, Direction::Playout, "playout:headset"},
      {DeviceEventKind::Removed, Direction::Playout, "playout:headset"},
      {DeviceEventKind::DefaultChanged, Direction::Playout, "playout:quorin_out"},
  };
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(std::tie(seen[i].kind, seen[i].direction, seen[i].id), expected[i]) << i;
  }
}

// A 440 Hz tone at -12 dBFS on the null sink, counting the frames it fills.
std::expected<std::unique_ptr<quorin::audio_devices::Stream>, std::string> play_tone(
    quorin::audio_devices::PulseBackend& backend, std::atomic<int>& fills) {
  auto phase = std::make_shared<double>(0.0);
  return backend.open_playout("playout:quorin_out", {48000, 2},
                              {[&fills, phase](std::span<int16_t> frame) {
                                 ++fills;
                                 for (size_t i = 0; i < frame.size(); i += 2) {
                                   frame[i] = frame[i + 1] = static_cast<int16_t>(std::lround(8000 * std::sin(*phase)));
                                   *phase += 2 * std::numbers::pi * 440 / 48000;
                                 }
                               },
                               {}});
}

TEST(PulseDevices, PlaysAndRecordsTenMillisecondFramesAndHearsThePlayoutThroughTheLoopback) {
  START_DAEMON(daemon);
  auto& backend = daemon.backend();
  const auto began = std::chrono::steady_clock::now();
  std::atomic<int> fills{0};
  auto playout = play_tone(backend, fills);
  ASSERT_TRUE(playout) << playout.error();

  std::mutex lock;
  std::vector<int16_t> heard;
  std::atomic<bool> bad_size{false};
  std::atomic<int> loopback_frames{0};
  auto loopback = backend.open_loopback({48000, 2}, {[&](std::span<const int16_t> frame) {
                                                       if (frame.size() != 960) bad_size = true;
                                                       ++loopback_frames;
                                                       std::lock_guard guard(lock);
                                                       for (size_t i = 0; i < frame.size(); i += 2) {
                                                         heard.push_back(frame[i]);
                                                       }
                                                     },
                                                     {}});
  ASSERT_TRUE(loopback) << loopback.error();
  std::atomic<int> mic_frames{0};
  std::atomic<bool> mic_bad_size{false};
  auto mic = backend.open_recording("", {16000, 1},
                                    {[&](std::span<const int16_t> frame) {
                                       if (frame.size() != 160) mic_bad_size = true;
                                       ++mic_frames;
                                     },
                                     {}});
  ASSERT_TRUE(mic) << mic.error();

  std::this_thread::sleep_for(1s);
  (*loopback)->stop();
  (*playout)->stop();
  (*mic)->stop();
  const int paced = static_cast<int>((std::chrono::steady_clock::now() - began) / 10ms);
  EXPECT_GE(fills.load(), 80);
  EXPECT_LE(fills.load(), paced + 5);
  EXPECT_GE(loopback_frames.load(), 70);
  EXPECT_LE(loopback_frames.load(), paced + 5);
  EXPECT_GE(mic_frames.load(), 70);
  EXPECT_LE(mic_frames.load(), paced + 5);
  EXPECT_FALSE(bad_size.load());
  EXPECT_FALSE(mic_bad_size.load());

  std::lock_guard guard(lock);
  // The tone after its way through the server, without the silence before it arrived.
  const auto loud = [](int16_t v) { return std::abs(v) > 2000; };
  const auto first = std::find_if(heard.begin(), heard.end(), loud);
  const auto last = std::find_if(heard.rbegin(), heard.rend(), loud).base();
  // A loaded machine may wake the playout thread late; the server then plays a moment of
  // silence, which is left out of the measure but must stay rare.
  std::vector<int16_t> tone;
  size_t silent = 0;
  for (auto it = first; it != last; ++it) {
    const bool quiet = std::all_of(it, std::min(it + 20, last), [](int16_t v) { return v == 0; });
    if (quiet) {
      ++silent;
    } else {
      tone.push_back(*it);
    }
  }
  ASSERT_GT(tone.size(), 24000u);
  EXPECT_LT(silent, tone.size() / 4);
  EXPECT_NEAR(frequency_of(tone, 48000), 440.0, 5.0);
}

TEST(PulseDevices, UnknownDevicesAreRefusedAndAVanishedDeviceEndsOnlyTheStreamsBoundToIt) {
  START_DAEMON(daemon);
  auto& backend = daemon.backend();
  const std::vector<std::pair<std::string, std::string>> refusals = {
      {"playout:nowhere", "no such device: playout:nowhere"},
      {"recording:quorin_in", "no such device: recording:quorin_in"},
      {"quorin_out", "no such device: quorin_out"},
  };
  for (const auto& [id, text] : refusals) EXPECT_EQ(backend.open_playout(id, {48000, 2}, {}).error(), text);
  EXPECT_EQ(backend.open_recording("recording:quorin_out.monitor", {48000, 2}, {}).error(),
            "no such device: recording:quorin_out.monitor");
  EXPECT_EQ(backend.open_recording("", {48000, 0}, {}).error(), "bad stream format");
  EXPECT_TRUE(
      quorin::audio_devices::PulseBackend::connect("unix:/nonexistent/socket").error().starts_with("sound server: "));

  const std::string module = daemon.pactl({"load-module", "module-null-sink", "rate=48000", "sink_name=headset"});
  daemon.pactl({"set-default-sink", "headset"});
  daemon.keep_running(Direction::Playout, "playout:headset");
  std::atomic<int> bound_fills{0}, bound_lost{0}, default_fills{0}, default_lost{0};
  auto bound =
      backend.open_playout("playout:headset", {48000, 2}, {[&](auto) { ++bound_fills; }, [&] { ++bound_lost; }});
  ASSERT_TRUE(bound) << bound.error();
  auto following = backend.open_playout("", {48000, 2}, {[&](auto) { ++default_fills; }, [&] { ++default_lost; }});
  ASSERT_TRUE(following) << following.error();
  std::this_thread::sleep_for(200ms);

  daemon.pactl({"unload-module", module});
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(bound_lost.load(), 1);
  const int bound_after = bound_fills.load();
  const int default_after = default_fills.load();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(bound_fills.load(), bound_after);
  // The default stream was moved to the sink that is the default now and plays on.
  EXPECT_GE(default_fills.load() - default_after, 20);
  EXPECT_EQ(default_lost.load(), 0);
  (*bound)->stop();
  (*following)->stop();
  EXPECT_EQ(bound_lost.load(), 1);
}

// The system-output loopback over the server: what the default sink plays arrives as float pairs in
// the loopback's sink while its handle lives.
TEST(PulseDevices, TheDefaultSinksMonitorIsTheSystemOutputLoopback) {
  START_DAEMON(daemon);
  std::atomic<int> fills{0};
  auto playout = play_tone(daemon.backend(), fills);
  ASSERT_TRUE(playout) << playout.error();
  std::mutex lock;
  std::vector<int16_t> left;
  quorin::audio_devices::loopback::install_loopback(
      quorin::audio_devices::loopback::pulse_loopback(daemon.shared_backend()), [&](std::span<const uint8_t> bytes) {
        std::lock_guard guard(lock);
        const auto* pairs = reinterpret_cast<const float*>(bytes.data());
        for (size_t i = 0; i < bytes.size() / sizeof(float); i += 2) {
          left.push_back(static_cast<int16_t>(std::lround(pairs[i] * 32768.0f)));
        }
      });
  {
    auto handle = quorin::audio_devices::loopback::start_loopback_capture(1, 4);
    ASSERT_TRUE(handle) << handle.error();
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(handle->running());
  }
  (*playout)->stop();
  quorin::audio_devices::loopback::install_loopback(nullptr, nullptr);
  std::lock_guard guard(lock);
  EXPECT_GE(left.size(), 48000u / 2);
  EXPECT_NEAR(frequency_of(without_gaps(left), 48000), 440, 10);
}

}  // namespace
