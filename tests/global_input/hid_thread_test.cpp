/*
 * Runs the controller input thread against a simulated platform with its own clock. Loop posts
 * messages, sends reports or moves the clock, then waits until the thread is idle, so a test can
 * look at results without sleeping. Events and state reports arrive on that thread and are
 * collected under a mutex. A pad is opened only while the thread is armed, and its presses count
 * only after it has settled, so most event tests start from armed_pad.
 */
#include "src/global_input/hid_thread.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "tests/global_input/fixtures.h"

namespace quorin::hid_input {
namespace {

namespace hid = input::hid;
namespace fx = hid_fixtures;

using Events = std::vector<std::pair<std::string, bool>>;

// The HID thread on a simulated machine; every step waits until the loop is idle again.
struct Loop {
  std::shared_ptr<hid::SimulatedHid> platform = std::make_shared<hid::SimulatedHid>();
  // The factory captures its own shared pointer, so the platform stays alive for as long as input
  // may ask for it.
  HidInput input{[p = platform] { return p; }};
  std::mutex mutex;
  std::vector<std::string> wanted;
  bool capturing = false;
  Events events;
  std::vector<HidStateReport> states;

  void start() {
    // The callbacks run on the HID thread, so each takes the mutex before touching members the
    // test thread also uses.
    input.start({[this](std::string name, bool pressed) {
                   std::lock_guard lock(mutex);
                   events.emplace_back(std::move(name), pressed);
                 },
                 [this] {
                   std::lock_guard lock(mutex);
                   return std::pair{wanted, capturing};
                 },
                 [this](const HidStateReport& report) {
                   std::lock_guard lock(mutex);
                   states.push_back(report);
                 }});
    platform->wait_idle();
  }
  void post(std::uint32_t message) {
    input.post(message);
    platform->wait_idle();
  }
  void want(std::uint8_t flags) {
    // The flags have to be set before the message goes out, because the message is what makes the
    // loop act on them.
    input.set_want(flags);
    post(hid_reconfigure);
  }
  // Changes only the list and posts nothing. Tests that use it call it before start, so the first
  // state report already covers the bindings.
  void set_wanted(std::vector<std::string> texts) {
    std::lock_guard lock(mutex);
    wanted = std::move(texts);
  }
  Events take_events() {
    std::lock_guard lock(mutex);
    // Empties the list while returning it, so each check sees only what came since the previous
    // one.
    return std::exchange(events, {});
  }
  std::vector<HidStateReport> take_states() {
    std::lock_guard lock(mutex);
    return std::exchange(states, {});
  }
  // The one report published since the last look.
  std::optional<HidStateReport> only_state() {
    auto all = take_states();
    if (all.size() != 1) {
      // ADD_FAILURE records the failure but does not leave the test, so callers still have to
      // check the optional before reading it.
      ADD_FAILURE() << all.size() << " state reports instead of one";
      return std::nullopt;
    }
    return all.front();
  }
  // A game pad plugged in before the start, armed for a call and settled.
  hid::DeviceHandle armed_pad(const std::vector<std::uint16_t>& bound_buttons, std::vector<std::string>& bindings);
  void send(hid::DeviceHandle device, std::vector<std::uint8_t> bytes) {
    platform->send(device, std::move(bytes));
    platform->wait_idle();
  }
  // The thread has to end before the members go. input is declared first and would be destroyed
  // last, after the mutex and lists its callbacks write to.
  ~Loop() { EXPECT_TRUE(input.stop(std::chrono::seconds(10))); }
};

// Builds the binding text without an opened device. It has to equal what opening would give, so
// the ids, the path and the counts of 16 buttons and 1 hat must agree with the game pad fixture.
std::string button_binding(const std::string& place, std::uint16_t usage) {
  DeviceIdentity identity{fnv1a(device_key(fx::path_of(0x045e, 0x028e, place))), 0x045e, 0x028e, 16, 1};
  return format_binding(identity, "Pad", Control{Control::Kind::button, usage, 0, 0});
}

// Appends the new texts to bindings and makes the whole vector the wanted list. The order matters:
// the pad is present before the start, arming opens it, and the clock then moves 500 ms because an
// earlier press would be taken as a button already held. Callers may keep references into bindings
// as long as they do not add to it.
hid::DeviceHandle Loop::armed_pad(const std::vector<std::uint16_t>& bound_buttons, std::vector<std::string>& bindings) {
  auto pad = platform->plug(fx::device(fx::game_pad, 5));
  for (auto usage : bound_buttons) bindings.push_back(button_binding("/devices/usb1/1-2:1.0", usage));
  set_wanted(bindings);
  start();
  want(want_call);
  EXPECT_TRUE(platform->opened(pad));
  platform->advance(std::chrono::milliseconds(500));  // the pad has settled
  return pad;
}

TEST(HidThread, StartsUnarmedAndReportsWantedBindings) {
  Loop loop;
  auto pad = loop.platform->plug(fx::device(fx::game_pad, 5));
  auto bound = button_binding("/devices/usb1/1-2:1.0", 1);
  // The key binding is left out of the state report and the repeated one is listed once. The
  // malformed controller text stays in as not connected, so its owner still gets an answer.
  loop.set_wanted({bound, "K:KeyA", bound, "H:1:nonsense"});
  loop.start();
  auto states = loop.take_states();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_TRUE(states[0].ready);
  EXPECT_FALSE(states[0].armed);
  // The pad counts as connected although it is not open: presence is enough.
  EXPECT_EQ(states[0].bindings, (std::vector<HidBindingState>{{bound, true}, {"H:1:nonsense", false}}));
  EXPECT_FALSE(loop.platform->opened(pad));  // nothing is opened while unarmed

  loop.send(pad, {1, 1, 0, 8, 0, 0, 0, 0});
  EXPECT_TRUE(loop.take_events().empty());
}

TEST(HidThread, StateIsPublishedOnChangeAndForcedOnQuery) {
  Loop loop;
  loop.start();
  loop.take_states();
  loop.post(hid_reconfigure);  // nothing changed
  EXPECT_TRUE(loop.take_states().empty());
  loop.post(hid_state_query);
  loop.post(hid_state_query);
  // Nothing changed between the two queries, yet each gets its own report, while the reconfigure
  // above gave none.
  EXPECT_EQ(loop.take_states().size(), 2u);
  loop.want(want_call);
  auto state = loop.only_state();
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->armed);
}

TEST(HidThread, ArmedPressesReleasesAndUnplugReleasesHeld) {
  Loop loop;
  std::vector<std::string> bound;
  auto pad = loop.armed_pad({1}, bound);
  const auto& ptt = bound[0];
  loop.send(pad, {1, 1, 0, 8, 0, 0, 0, 0});
  EXPECT_EQ(loop.take_events(), (Events{{ptt, true}}));

  // Drops the reports from starting and arming, so only_state sees just the one caused by
  // unplugging.
  loop.take_states();
  loop.platform->unplug(pad);
  loop.platform->wait_idle();
  // No report with the button up will come from a pad that is gone, so the thread has to make up
  // the release; otherwise the binding would stay pressed.
  EXPECT_EQ(loop.take_events(), (Events{{ptt, false}}));
  auto state = loop.only_state();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->bindings, (std::vector<HidBindingState>{{ptt, false}}));
}

TEST(HidThread, DisarmingReleasesEveryHeldBindingOnce) {
  Loop loop;
  std::vector<std::string> bound;
  auto pad = loop.armed_pad({1, 2}, bound);
  const auto& ptt = bound[0];
  const auto& mute = bound[1];
  // 3 sets bits 0 and 1, so buttons 1 and 2 go down in a single report.
  loop.send(pad, {1, 3, 0, 8, 0, 0, 0, 0});
  EXPECT_EQ(loop.take_events(), (Events{{ptt, true}, {mute, true}}));
  loop.want(0);
  // Disarming closes the pad, so the releases have to be sent at this point, one for each held
  // binding and in the order of the presses.
  EXPECT_EQ(loop.take_events(), (Events{{ptt, false}, {mute, false}}));
  EXPECT_FALSE(loop.platform->opened(pad));
}

TEST(HidThread, BurstsAreReadInEightMillisecondBatches) {
  Loop loop;
  std::vector<std::string> bound;
  auto pad = loop.armed_pad({1}, bound);
  const auto& ptt = bound[0];
  loop.send(pad, {1, 1, 0, 8, 0, 0, 0, 0});  // after quiet: at once
  EXPECT_EQ(loop.take_events(), (Events{{ptt, true}}));
  // Counted after the first press, so the later check sees only the reads made for the burst.
  int batches = loop.platform->batches_read();

  loop.send(pad, {1, 0, 0, 8, 0, 0, 0, 0});
  loop.send(pad, {1, 1, 0, 8, 0, 0, 0, 0});
  EXPECT_TRUE(loop.take_events().empty());  // held back for the timer
  loop.platform->advance(std::chrono::milliseconds(7));
  loop.platform->wait_idle();
  EXPECT_TRUE(loop.take_events().empty());
  loop.platform->advance(std::chrono::milliseconds(1));
  loop.platform->wait_idle();
  // Both reports come out of one read, 8 ms after the first press on the simulated clock, and in
  // the order they were sent. Keeping only the latest would hide the release.
  EXPECT_EQ(loop.take_events(), (Events{{ptt, false}, {ptt, true}}));
  EXPECT_EQ(loop.platform->batches_read(), batches + 1);

  // An empty batch ends the batching: the next report is read as it comes.
  loop.platform->advance(std::chrono::milliseconds(8));
  loop.platform->wait_idle();
  loop.send(pad, {1, 0, 0, 8, 0, 0, 0, 0});
  EXPECT_EQ(loop.take_events(), (Events{{ptt, false}}));
}

TEST(HidThread, ArrivalWhileArmedOpensTheDevice) {
  Loop loop;
  loop.start();
  loop.want(want_capture);
  {
    // The lock ends with this block. Holding it across wait_idle would block the callbacks, and
    // the loop could not become idle.
    std::lock_guard lock(loop.mutex);
    loop.capturing = true;
  }
  auto pad = loop.platform->plug(fx::device(fx::game_pad, 5));
  loop.platform->wait_idle();
  EXPECT_TRUE(loop.platform->opened(pad));
  loop.platform->advance(std::chrono::milliseconds(500));
  // Bit 7 of the second button byte is button 8 + 7 + 1 = 16.
  loop.send(pad, {1, 0, 0x80, 8, 0, 0, 0, 0});  // button 16
  EXPECT_EQ(loop.take_events(), (Events{{button_binding("/devices/usb1/1-2:1.0", 16), true}}));
}

TEST(HidThread, FailedArmingStaysUnarmed) {
  Loop loop;
  loop.platform->set_arm_fails(true);
  loop.start();
  loop.take_states();
  loop.want(want_call);
  // A failed attempt leaves armed false as before, so there is no change to publish. The wanted
  // flags stay set, and the plain reconfigure below is enough to try again.
  EXPECT_TRUE(loop.take_states().empty());  // the armed flag is unchanged
  loop.platform->set_arm_fails(false);
  loop.post(hid_reconfigure);
  auto state = loop.only_state();
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->armed);
}

TEST(HidThread, SecondStartAsksForOneForcedStateAndNoSecondThread) {
  Loop loop;
  loop.start();
  loop.take_states();
  // Empty callbacks are passed on purpose: the report still reaches this Loop, so the callbacks of
  // the first start stay in use.
  loop.input.start({});
  loop.platform->wait_idle();
  EXPECT_EQ(loop.take_states().size(), 1u);
}

TEST(HidThread, NoPlatformReportsNotReady) {
  std::mutex mutex;
  std::vector<HidStateReport> states;
  // Without a platform there is no wait_idle, so the promise signals the report. set_value throws
  // when called twice, so this also relies on there being one report.
  std::promise<void> reported;
  HidInput input{[] { return std::shared_ptr<hid::HidPlatform>(); }};
  input.start({[](std::string, bool) {}, [] { return std::pair<std::vector<std::string>, bool>{}; },
               [&](const HidStateReport& report) {
                 std::lock_guard lock(mutex);
                 states.push_back(report);
                 reported.set_value();
               }});
  reported.get_future().wait();
  // states is read below without the lock, so the thread has to be stopped first.
  EXPECT_TRUE(input.stop(std::chrono::seconds(10)));
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0], (HidStateReport{{}, false, false}));
}

// Reads the real devices of the machine, so its result depends on where it runs. It skips when
// udev or readable devices are absent and otherwise checks only the path's prefix.
TEST(HidrawSmoke, ListsControllersWhereReadable) {
  auto platform = hid::linux_hid_platform();
  if (!platform) GTEST_SKIP() << "udev is not available here";
  auto handles = platform->list_devices();
  if (handles.empty()) GTEST_SKIP() << "no hidraw device is readable on this machine";
  for (auto handle : handles) {
    auto info = platform->device_info(handle);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->path.starts_with("hid#vid_"));
  }
}

}  // namespace
}  // namespace quorin::hid_input
