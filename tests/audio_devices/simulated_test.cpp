// Simulated audio devices: listing and defaults, plug events, tones recorded, frames played, and
// streams that lose their device.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio_devices/simulated.h"
#include "tests/audio_devices/zero_crossings.h"

namespace {

using quorin::audio_devices::tones::frequency_of;

using namespace std::chrono_literals;
using quorin::audio_devices::DeviceEvent;
using quorin::audio_devices::DeviceEventKind;
using quorin::audio_devices::Direction;

TEST(SimulatedDevices, ListInPlugOrderWithOneDefaultPerDirectionAndReportChanges) {
  quorin::audio_devices::SimulatedBackend backend;
  std::vector<DeviceEvent> events;
  backend.on_device_event([&](const DeviceEvent& event) { events.push_back(event); });
  backend.plug(Direction::Recording, "mic-a", "Микрофон A");
  backend.plug(Direction::Recording, "mic-b", "Микрофон B");
  backend.plug(Direction::Playout, "spk", "Колонки");
  backend.plug(Direction::Playout, "spk", "Колонки again");  // same id: ignored

  const auto mics = backend.devices(Direction::Recording);
  ASSERT_EQ(mics.size(), 2u);
  EXPECT_EQ(mics[0].id, "mic-a");
  EXPECT_EQ(mics[0].name, "Микрофон A");
  EXPECT_TRUE(mics[0].is_default);
  EXPECT_FALSE(mics[1].is_default);
  ASSERT_EQ(backend.devices(Direction::Playout).size(), 1u);

  backend.set_default(Direction::Recording, "mic-b");
  backend.set_default(Direction::Recording, "spk");  // wrong direction: ignored
  backend.unplug("mic-b");
  backend.unplug("mic-b");
  EXPECT_TRUE(backend.devices(Direction::Recording)[0].is_default);

  const std::vector<std::tuple<DeviceEventKind, Direction, std::string>> expected = {
      {DeviceEventKind::Added, Direction::Recording, "mic-a"},
      {DeviceEventKind::DefaultChanged, Direction::Recording, "mic-a"},
      {DeviceEventKind::Added, Direction::Recording, "mic-b"},
      {DeviceEventKind::Added, Direction::Playout, "spk"},
      {DeviceEventKind::DefaultChanged, Direction::Playout, "spk"},
      {DeviceEventKind::DefaultChanged, Direction::Recording, "mic-b"},
      {DeviceEventKind::Removed, Direction::Recording, "mic-b"},
      {DeviceEventKind::DefaultChanged, Direction::Recording, "mic-a"},
  };
  ASSERT_EQ(events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(std::tie(events[i].kind, events[i].direction, events[i].id), expected[i]) << i;
  }
}

TEST(SimulatedDevices, EachRecordingDeviceDeliversItsOwnToneInTenMillisecondFrames) {
  quorin::audio_devices::SimulatedBackend backend;
  backend.plug(Direction::Recording, "low", "Low", 300.0);
  backend.plug(Direction::Recording, "high", "High", 1000.0);
  for (const auto& [id, tone] : {std::pair{"", 300.0}, std::pair{"high", 1000.0}}) {
    std::mutex lock;
    std::vector<int16_t> left;
    std::atomic<int> frames{0};
    std::atomic<bool> bad_size{false};
    auto stream = backend.open_recording(id, {48000, 2},
                                         {[&](std::span<const int16_t> frame) {
                                            if (frame.size() != 960) bad_size = true;
                                            std::lock_guard guard(lock);
                                            for (size_t i = 0; i < frame.size(); i += 2) left.push_back(frame[i]);
                                            ++frames;
                                          },
                                          {}});
    ASSERT_TRUE(stream) << stream.error();
    const auto began = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(500ms);
    (*stream)->stop();
    // The pace is judged against the time that really passed: a loaded machine oversleeps.
    const auto paced = (std::chrono::steady_clock::now() - began) / 10ms;
    EXPECT_FALSE(bad_size.load());
    EXPECT_GE(frames.load(), 35);
    EXPECT_LE(frames.load(), paced + 2);
    std::lock_guard guard(lock);
    EXPECT_NEAR(frequency_of(left, 48000), tone, 5.0) << id;
  }
}

TEST(SimulatedDevices, PlayoutPullsAtPaceAndKeepsWhatItWasGiven) {
  quorin::audio_devices::SimulatedBackend backend;
  backend.plug(Direction::Playout, "spk", "Колонки");
  std::atomic<int16_t> value{0};
  auto stream = backend.open_playout("spk", {48000, 1},
                                     {[&](std::span<int16_t> frame) {
                                        const int16_t v = ++value;
                                        std::fill(frame.begin(), frame.end(), v);
                                      },
                                      {}});
  ASSERT_TRUE(stream);
  EXPECT_EQ(backend.open_streams("spk"), 1u);
  const auto began = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(300ms);
  stream->reset();
  const auto paced = static_cast<size_t>((std::chrono::steady_clock::now() - began) / 10ms);
  EXPECT_EQ(backend.open_streams("spk"), 0u);
  const auto played = backend.played("spk");
  EXPECT_GE(played.pulls, 20u);
  EXPECT_LE(played.pulls, paced + 2);
  ASSERT_EQ(played.recent.size(), played.pulls * 480);
  EXPECT_EQ(played.recent.front(), 1);
  EXPECT_EQ(played.recent.back(), static_cast<int16_t>(played.pulls));
}

TEST(SimulatedDevices, UnknownDevicesAreRefusedAndUnpluggingEndsItsStreams) {
  quorin::audio_devices::SimulatedBackend backend;
  EXPECT_EQ(backend.open_playout("", {48000, 2}, {}).error(), "no such device: (default)");
  backend.plug(Direction::Recording, "mic", "Mic");
  EXPECT_EQ(backend.open_playout("mic", {48000, 2}, {}).error(), "no such device: mic");
  EXPECT_EQ(backend.open_recording("mic", {48000, 0}, {}).error(), "bad stream format");

  std::atomic<int> lost{0};
  std::atomic<int> frames{0};
  auto stream = backend.open_recording("mic", {16000, 1}, {[&](auto) { ++frames; }, [&] { ++lost; }});
  ASSERT_TRUE(stream);
  std::this_thread::sleep_for(50ms);
  backend.unplug("mic");
  // The stream's thread sees the loss at its next tick, however late a loaded machine runs it.
  for (int i = 0; i < 200 && lost.load() == 0; ++i) std::this_thread::sleep_for(10ms);
  const int after = frames.load();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(lost.load(), 1);
  EXPECT_EQ(frames.load(), after);
  EXPECT_GT(after, 0);
  (*stream)->stop();
  EXPECT_EQ(lost.load(), 1);
}

}  // namespace
