// The endpoint watch fed by a sound backend's device events: the simulated backend's format change
// of the playout device in use restarts that device and tells the page.
#include <gtest/gtest.h>

#include "platform/audio_devices/simulated.h"
#include "src/native_voice/capture_guards.h"
#include "src/native_voice/platform_adapter.h"
#include "tests/native_voice/fake_platform.h"

namespace {

using namespace voice_test;
namespace ev = quorin::records::voice_event;

TEST(BackendEndpoints, AFormatChangeOfThePlayoutDeviceRevivesIt) {
  session_clock::use_virtual();
  physical_admission::reset_for_test(0);
  auto backend = std::make_shared<quorin::audio_devices::SimulatedBackend>();
  backend->plug(quorin::audio_devices::Direction::Playout, "spk-1", "Колонки");
  backend->plug(quorin::audio_devices::Direction::Recording, "mic-1", "Микрофон");
  auto platform = std::make_shared<FakePlatform>();
  platform->endpoints_from = [backend] { return backend_endpoints(backend); };
  Events events;
  auto started = start_on_virtual_clock({}, platform, events.sink());
  ASSERT_TRUE(started) << started.error();
  platform->calls->take();

  backend->change_format("spk-1");
  EXPECT_TRUE(drive([&] { return !events.of<ev::DeviceMoved>().empty(); }, 2s, 20ms));
  const auto moves = events.of<ev::DeviceMoved>();
  ASSERT_EQ(moves.size(), 1U) << "recording is untouched";
  EXPECT_EQ(moves[0].flow, ev::DeviceFlow::playout);
  EXPECT_EQ(moves[0].name, "Колонки");
  EXPECT_EQ(moves[0].why, ev::DeviceMoveReason::revive);
  EXPECT_TRUE(platform->calls->contains("restart playout spk-1"));
  EXPECT_FALSE(platform->calls->contains("restart recording mic-1"));

  auto stopped = std::async(std::launch::async, [&] { return stop_session(**started, 5s); });
  ASSERT_TRUE(drive([&] { return ready(stopped); }, 20s, 10ms));
  EXPECT_EQ(stopped.get(), DetachOutcome::Clean);
  started->reset();
  session_clock::use_real();
  physical_admission::reset_for_test(0);
}

}  // namespace
