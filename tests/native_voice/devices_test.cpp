// Device choice by id, name, system default and first listed; and the endpoint watch's moves.
#include <gtest/gtest.h>

#include "src/native_voice/capture_guards.h"
#include "src/native_voice/session_senders.h"
#include "src/native_voice/device_choice.h"
#include "tests/native_voice/fake_platform.h"
#include "tests/support/log_capture.h"

namespace {

using namespace voice_test;
namespace ev = quorin::records::voice_event;

TEST(DeviceNameRule, HardwareSuffixAndRoleForms) {
  struct Case {
    std::string wish, name;
    bool matches;
  };
  const std::vector<Case> cases{
      {"Microphone (USB Audio) (046d:0825)", "Microphone (USB Audio)", true},
      {"Default - Microphone (USB Audio)", "Microphone (USB Audio)", true},
      {"Communications - Microphone (USB Audio) (046d:0825)", "Microphone (USB Audio)", true},
      {"microphone (usb audio)", "Microphone (USB Audio)", false},
      {"Microphone (USB Audio) (46d:0825)", "Microphone (USB Audio)", false},
      {"Mic (X) (0bda:40g4)", "Mic (X)", false},
      {"Mic (X) (0bda:40g4)", "Mic (X) (0bda:40g4)", true},
      {"Mic", "", false},
      {" - Mic", "Mic", true},
      {"- Mic", "Mic", false},
  };
  for (const auto& c : cases) EXPECT_EQ(device_name_matches(c.wish, c.name), c.matches) << c.wish << " / " << c.name;
}

TEST(DeviceChoice, StrictAndLenientRules) {
  auto calls = std::make_shared<Calls>();
  auto devices = std::make_shared<FakeFacade::Devices>();
  devices->recording = {
      {0, "Mic (X)", "id-x"}, {1, "Mic (Y)", "id-y"}, {2, "Headset", "Mic (X)"}, {3, "Headset", "id-h"}};
  devices->default_recording = "id-y";
  FakeFacade facade(devices, calls, nullptr);
  struct Case {
    std::optional<std::string> wish;
    std::string strict;  // the chosen id, or the failure text
    std::string lenient;
  };
  const std::vector<Case> cases{
      {"Default - Mic (X) (0bda:4014)", "id-x", "id-x"},
      {"Mic (X)", "Mic (X)", "Mic (X)"},  // an id wins over a name
      {"Headset", "выбранное устройство записи определяется неоднозначно", "Mic (X)"},
      {"mic (x)", "выбранное устройство записи не найдено", "id-y"},
      {std::nullopt, "id-y", "id-y"},
      {std::string(""), "id-y", "id-y"},
  };
  for (const auto& c : cases) {
    auto strict = choose_device(facade, Flow::recording, c.wish);
    EXPECT_EQ(strict ? strict->id : strict.error(), c.strict) << c.wish.value_or("(none)");
    auto lenient = choose_device_or_fallback(facade, Flow::recording, c.wish);
    EXPECT_EQ(lenient ? lenient->id : lenient.error(), c.lenient) << c.wish.value_or("(none)");
  }
  devices->default_recording = "not listed";
  EXPECT_STREQ(choose_device(facade, Flow::recording, std::nullopt)->label, label_first);
  devices->recording.clear();
  EXPECT_EQ(choose_device(facade, Flow::recording, std::nullopt).error(), "нет ни одного устройства записи");
}

TEST(DeviceChoice, ApplyModes) {
  auto calls = std::make_shared<Calls>();
  auto devices = std::make_shared<FakeFacade::Devices>();
  FakeFacade facade(devices, calls, nullptr);
  const DeviceChoice mic{"mic-1", "Микрофон", label_default};
  EXPECT_EQ(apply_device(facade, Flow::recording, mic, {ApplyMode::Kind::change, "mic-1"}), false);
  EXPECT_TRUE(calls->take().empty()) << "the device in use is not touched";
  EXPECT_EQ(apply_device(facade, Flow::recording, mic, {ApplyMode::Kind::restart, "mic-1"}), false);
  EXPECT_EQ(apply_device(facade, Flow::recording, mic, {ApplyMode::Kind::change, "mic-2"}), true);
  EXPECT_EQ(calls->take(), (std::vector<std::string>{"restart recording mic-1", "restart recording mic-1"}));
  devices->refuse_select = "mic-1";
  EXPECT_EQ(apply_device(facade, Flow::recording, mic, {}).error(), "устройство записи: device not found");
}

class EndpointMoves : public testing::Test {
 protected:
  void SetUp() override {
    session_clock::use_virtual();
    physical_admission::reset_for_test(0);
    platform->devices->recording = {{0, "Микрофон", "mic-1"}, {1, "Гарнитура", "head-mic"}};
    platform->devices->playout = {{0, "Колонки", "spk-1"}, {1, "Гарнитура", "head"}};
  }
  void TearDown() override {
    if (session) {
      auto stopped = std::async(std::launch::async, [&] { return stop_session(*session, 5s); });
      drive([&] { return ready(stopped); }, 20s, 10ms);
      session.reset();
    }
    session_clock::use_real();
    physical_admission::reset_for_test(0);
  }
  void join(std::optional<std::string> playout = std::nullopt) {
    SessionConfig c;
    c.url = "ws://room.invalid";
    c.event_sink = events.sink();
    c.playout_device = playout;
    auto f = std::async(std::launch::async, [&] { return start_session(c, platform); });
    ASSERT_TRUE(drive([&] { return ready(f); }, 30s, 10ms));
    auto started = f.get();
    ASSERT_TRUE(started) << started.error();
    session = std::move(*started);
    platform->calls->take();
  }
  // An endpoint notification, then the 300 ms debounce until `moved` more moves came or the session ended.
  // The clock runs at about a fifth of real speed: a loop that wakes late under load still sees
  // its debounce come due.
  void notice(std::optional<std::string> id, std::size_t moved = 1) {
    const auto before = moves().size();
    platform->endpoints->raise(std::move(id));
    auto done = [&] { return moves().size() >= before + moved || !events.of<ev::Ended>().empty(); };
    for (Duration passed{}; passed < 6s && !done(); passed += 20ms) {
      std::this_thread::sleep_for(4ms);
      session_clock::advance(20ms);
    }
    std::this_thread::sleep_for(20ms);  // a move too many would show by now
  }
  void set_devices(auto change) {
    std::lock_guard guard(platform->devices_lock);
    change(*platform->devices);
  }
  std::vector<ev::DeviceMoved> moves() { return events.of<ev::DeviceMoved>(); }

  std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>();
  Events events;
  std::unique_ptr<NativeSession> session;
};

TEST_F(EndpointMoves, ThePickedHeadsetIsLostAndReturns) {
  join("Гарнитура");
  set_devices([](auto& d) { d.playout = {{0, "Колонки", "spk-1"}}; });
  notice("head");
  ASSERT_EQ(moves().size(), 1U);
  EXPECT_EQ(moves()[0].flow, ev::DeviceFlow::playout);
  EXPECT_EQ(moves()[0].name, "Колонки");
  EXPECT_EQ(moves()[0].why, ev::DeviceMoveReason::lost);
  set_devices([](auto& d) { d.playout = {{0, "Колонки", "spk-1"}, {1, "Гарнитура", "head"}}; });
  notice("head");
  ASSERT_EQ(moves().size(), 2U);
  EXPECT_EQ(moves()[1].name, "Гарнитура");
  EXPECT_EQ(moves()[1].why, ev::DeviceMoveReason::returned);
}

TEST_F(EndpointMoves, FollowingTheDefaultAndRestartsOfTouchedDevices) {
  join();
  set_devices([](auto& d) { d.default_playout = "head"; });
  notice(std::nullopt);
  ASSERT_EQ(moves().size(), 1U) << "recording is untouched and stays";
  EXPECT_EQ(moves()[0].why, ev::DeviceMoveReason::system_default);
  EXPECT_EQ(moves()[0].name, "Гарнитура");
  platform->calls->take();
  notice("mic-1");  // e.g. its format changed
  ASSERT_EQ(moves().size(), 2U);
  EXPECT_EQ(moves()[1].flow, ev::DeviceFlow::recording);
  EXPECT_EQ(moves()[1].why, ev::DeviceMoveReason::revive);
  EXPECT_TRUE(platform->calls->contains("restart recording mic-1"));
}

TEST_F(EndpointMoves, OverflowRestartsBoth) {
  join();
  for (int i = 0; i < 40; ++i) platform->endpoints->raise("other-" + std::to_string(i));
  notice(std::nullopt, 2);
  ASSERT_EQ(moves().size(), 2U);
  EXPECT_EQ(moves()[0].why, ev::DeviceMoveReason::revive);
  EXPECT_EQ(moves()[1].why, ev::DeviceMoveReason::revive);
}

TEST_F(EndpointMoves, TheLastRecordingDeviceGoneEndsTheSession) {
  join();
  set_devices([](auto& d) { d.recording.clear(); });
  notice("mic-1");
  ASSERT_TRUE(eventually([&] { return !events.of<ev::Ended>().empty(); }));
  ASSERT_EQ(events.of<ev::CaptureFailed>().size(), 1U);
  EXPECT_EQ(events.of<ev::CaptureFailed>()[0].reason, "NativeRecordingDeviceFailed: нет ни одного устройства записи");
}

TEST_F(EndpointMoves, ARefusedUnregisterLeavesTheCleanUpUnconfirmed) {
  quorin::testing::LogCapture log("app_lib::native_voice::endpoint_watch");
  join();
  platform->endpoints->refuse_unsubscribe = true;
  auto stopped = std::async(std::launch::async, [&] { return stop_session(*session, 5s); });
  ASSERT_TRUE(drive([&] { return ready(stopped); }, 20s, 10ms));
  EXPECT_EQ(stopped.get(), DetachOutcome::Detached);
  EXPECT_NE(log.all().find("[натив-голос] endpoint observer unregister unconfirmed"), std::string::npos);
  session.reset();
  EXPECT_FALSE(physical_admission::claim());
}

}  // namespace
