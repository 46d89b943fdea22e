/*
 * Drives the hotkeys through the events a page sends and checks the events the page gets back.
 * Keyboard, mouse, controllers and accelerators are simulated, and engines are handed in when the
 * hotkeys are built. Raw keys and controller buttons flow only after the page enables global
 * input, while accelerators are registered by workers that a test starts itself. Results may cross
 * threads before the page sees them, so tests wait for an event, wait for a count of applied
 * changes, or run the host's pending work before checking.
 */
#include "src/global_input/hotkeys.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

#include "platform/shell/headless/headless_shell.h"
#include "tests/global_input/page_host.h"
#include "tests/global_input/fixtures.h"

namespace quorin::hotkeys {
namespace {

using namespace std::chrono_literals;
using input::KeyRecord;

// Grabs as the plug-in would, with refusals the test chooses.
struct FakeShortcuts final : shell::GlobalShortcuts {
  // Registrations come from the hotkeys' workers while the test thread reads and presses, so every
  // method takes this lock.
  std::mutex mutex;
  std::map<std::string, shell::ShortcutHandler> held;
  std::set<std::string> refused;
  std::vector<std::string> registrations;

  std::expected<void, std::string> register_shortcut(const std::string& accelerator,
                                                     shell::ShortcutHandler handler) override {
    std::lock_guard lock(mutex);
    // Noted before the refusal check, so refused attempts appear here as well.
    registrations.push_back(accelerator);
    if (refused.contains(accelerator) || held.contains(accelerator)) return std::unexpected("refused");
    held[accelerator] = std::move(handler);
    return {};
  }
  std::expected<void, std::string> unregister_shortcut(const std::string& accelerator) override {
    std::lock_guard lock(mutex);
    if (!held.erase(accelerator)) return std::unexpected("not registered");
    return {};
  }
  bool is_registered(const std::string& accelerator) override {
    std::lock_guard lock(mutex);
    return held.contains(accelerator);
  }
  // Copies the handler and calls it after the lock is released, so a handler that comes back into
  // this object does not deadlock. The accelerator has to be held: at() throws otherwise.
  void press(const std::string& accelerator, shell::ShortcutState state) {
    shell::ShortcutHandler handler;
    {
      std::lock_guard lock(mutex);
      handler = held.at(accelerator);
    }
    handler(state);
  }
};

// The page listens to just these events, so a new outgoing event has to be added here before a
// test can see it.
const std::vector<std::string> page_events = {
    "ptt",
    "hotkey-mute",
    "hotkey-deafen",
    "hotkey-register-failed",
    "ptt-captured",
    "hotkey-captured-mute",
    "hotkey-captured-deafen",
    "hotkey-capture-aborted",
    "global-input-ready",
    "hid-state",
};

// Incoming events that make() connects to the hotkeys; one missing here would never reach them.
const std::vector<std::string_view> listened = {
    "ptt-set-binding",     "ptt-set-accel",       "hotkey-set-mute",       "hotkey-set-deafen",
    "ptt-capture-start",   "hotkey-capture-mute", "hotkey-capture-deafen", "hotkey-capture-cancel",
    "enable-global-input", "hid-input-want",      "hid-state-query",
};

// The two Shift keys share the first number, 0x10, and differ in the second, 0x36 and 0x2A. A
// binding to the right one therefore depends on that second number.
const KeyRecord right_shift{0x10, 0x36, false, false};
const KeyRecord left_shift{0x10, 0x2A, false, false};
const KeyRecord key_m{0x4D, 0x32, false, false};

KeyRecord up(KeyRecord key) {
  key.key_break = true;
  return key;
}

class HotkeysTest : public ::testing::Test, public PageHost {
 protected:
  HotkeysTest() {
    EXPECT_TRUE(host.start({}));
    EXPECT_TRUE(host.create_window({.label = "main", .url = "index.html"}));
    for (const auto& event : page_events) host.listen_in_page("main", event);
    make();
  }

  // Rebuilds the hotkeys, with open_error as the reason the key source fails, or none when empty.
  // The old listeners are removed before the object they lead to is destroyed. The explicit reset
  // matters too: assigning alone would build the new hotkeys while the old ones still held their
  // shortcuts.
  void make(std::string open_error = {}) {
    keys = std::make_shared<input::SimulatedKeyboardMouse>(open_error);
    for (auto id : subscriptions) host.unlisten(id);
    subscriptions.clear();
    hotkeys.reset();
    hotkeys = std::make_unique<Hotkeys>(host, Engines{shortcuts,
                                                      [this](bool pressed) {
                                                        std::lock_guard lock(mutex);
                                                        follows.push_back(pressed);
                                                      },
                                                      [this] { return keys; }, [this] { return controllers; }, 10s});
    for (auto event : listened) {
      auto handle = hotkeys->listener(event);
      subscriptions.push_back(
          host.listen(std::string(event), [this, handle](const shell::PageEvent& e) { handle(host, e); }));
    }
  }

  // Hands the record to the listener and serves the main thread until it went through.
  void key(const input::InputRecord& record) {
    keys->push(record);
    while (!keys->delivered()) {
      host.run_pending();
      std::this_thread::sleep_for(1ms);
    }
    // Picks up work queued between the last round of the loop and the delivery, so callers can
    // check received() at once.
    host.run_pending();
  }

  void enable() {
    page("enable-global-input");
    ASSERT_EQ(wait_for("global-input-ready", 1), (std::vector<std::string>{"true"}));
  }

  // Waits until the workers have applied `count` changes in all.
  void settle_accelerators(std::uint64_t count) {
    for (int i = 0; i < 4000 && hotkeys->changes_applied() < count; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_GE(hotkeys->changes_applied(), count);
    // The workers' results still have to pass through the main thread before the page has them.
    host.run_pending();
  }

  std::vector<bool> followed() {
    std::lock_guard lock(mutex);
    return follows;
  }

  std::shared_ptr<FakeShortcuts> shortcuts = std::make_shared<FakeShortcuts>();
  std::shared_ptr<input::SimulatedKeyboardMouse> keys;
  std::shared_ptr<input::hid::SimulatedHid> controllers = std::make_shared<input::hid::SimulatedHid>();
  std::mutex mutex;
  std::vector<bool> follows;
  // Declared after the engines, the mutex and follows, so it is destroyed before them while its
  // callbacks can still use them.
  std::unique_ptr<Hotkeys> hotkeys;
  std::vector<shell::ListenerId> subscriptions;
};

TEST_F(HotkeysTest, PushToTalkKeyDrivesFollowingAndPageAutoRepeatOnce) {
  enable();
  page("ptt-set-binding", "K:ShiftRight");
  key(right_shift);
  key(right_shift);  // auto-repeat
  key(right_shift);
  key(up(right_shift));
  // Three key-down records give one true, because a binding already held is not pressed again. The
  // followers see the same two changes as the page.
  EXPECT_EQ(wait_for("ptt", 2), (std::vector<std::string>{"true", "false"}));
  EXPECT_EQ(followed(), (std::vector<bool>{true, false}));
}

TEST_F(HotkeysTest, SecondEnableStartsNothingAndAnswersReady) {
  enable();
  // The page still gets its answer, which it needs after a reload, for example, although the input
  // is already running.
  page("enable-global-input");
  EXPECT_EQ(wait_for("global-input-ready", 2), (std::vector<std::string>{"true", "true"}));
}

TEST_F(HotkeysTest, FailingSourceAnswersFalseAndTheNextRequestStartsAgain) {
  make("no X display");
  page("enable-global-input");
  EXPECT_EQ(wait_for("global-input-ready", 1), (std::vector<std::string>{"false"}));
  // A failed start must not be remembered as running: the second request asks the factory again
  // and gets this working source.
  keys = std::make_shared<input::SimulatedKeyboardMouse>();  // the display is back
  page("enable-global-input");
  EXPECT_EQ(wait_for("global-input-ready", 2), (std::vector<std::string>{"false", "true"}));
  page("ptt-set-binding", "K:ShiftRight");
  key(right_shift);
  EXPECT_EQ(wait_for("ptt", 1), (std::vector<std::string>{"true"}));
}

TEST_F(HotkeysTest, CapturePassesOverModifiersAndEndsWithTheKey) {
  enable();
  // Capture takes a key only while the main window has focus; the next test covers the other case.
  host.engine("main")->focused = true;
  page("ptt-capture-start");
  // A modifier alone does not end the capture, so the press of M is the first one taken. Payloads
  // are compared as JSON text, which is why the expected string has quotes inside.
  key(left_shift);
  key(right_shift);
  EXPECT_TRUE(received("ptt-captured").empty());
  key(key_m);
  EXPECT_EQ(received("ptt-captured"), (std::vector<std::string>{"\"K:KeyM\""}));
  // The push-to-talk capture stores its result itself. The mute capture further down only reports
  // it, and the binding stays empty until the page sends it back.
  EXPECT_EQ(hotkeys->fields().ptt_binding, "K:KeyM");
  EXPECT_TRUE(received("ptt").empty());  // the captured press is not matched

  page("hotkey-capture-mute");
  key(KeyRecord{0x70, 0x3B, false, false});
  EXPECT_EQ(received("hotkey-captured-mute"), (std::vector<std::string>{"\"K:F1\""}));
  EXPECT_EQ(hotkeys->fields().mute_binding, "");  // the page stores it itself
}

TEST_F(HotkeysTest, CaptureWithoutFocusAbortsAndTheKeyStillToggles) {
  enable();
  page("hotkey-set-mute", "K:KeyM");
  hotkeys->start_workers();
  settle_accelerators(1);
  host.engine("main")->focused = false;
  page("hotkey-capture-deafen");
  key(key_m);
  // The key was meant for another window, so the capture ends without taking it. The same press is
  // then matched as usual and toggles mute.
  EXPECT_EQ(received("hotkey-capture-aborted"), (std::vector<std::string>{"null"}));
  EXPECT_EQ(received("hotkey-mute"), (std::vector<std::string>{"null"}));
  EXPECT_TRUE(received("hotkey-captured-deafen").empty());
}

TEST_F(HotkeysTest, ReleaseDuringFocusedCaptureEndsPushToTalk) {
  enable();
  page("ptt-set-binding", "K:ShiftRight");
  key(right_shift);
  host.engine("main")->focused = true;
  page("ptt-capture-start");
  // The release has to get through although a capture is pending, or push-to-talk would stay on.
  // It does not end the capture either, which waits for a press.
  key(up(right_shift));
  EXPECT_EQ(wait_for("ptt", 2), (std::vector<std::string>{"true", "false"}));
  EXPECT_TRUE(hotkeys->fields().pending_capture);
}

TEST_F(HotkeysTest, LoginInFrontIgnoresEveryEvent) {
  ASSERT_TRUE(host.create_window({.label = "login", .url = "https://example.org/login"}));
  ASSERT_TRUE(host.hide_window("main"));
  page("enable-global-input");
  page("ptt-set-binding", "K:ShiftRight");
  page("ptt-capture-start");
  page("hid-input-want", shell::Json{{"capture", true}});
  host.run_pending();
  // There is no event to wait for when nothing should happen, so a short pause gives a wrong
  // answer time to appear.
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(received("global-input-ready").empty());
  EXPECT_EQ(hotkeys->fields().ptt_binding, "");
  EXPECT_FALSE(hotkeys->fields().pending_capture);
}

TEST_F(HotkeysTest, PayloadsThatAreNotJsonStringsAreDropped) {
  // Sets a known binding first, so a payload that was wrongly taken, or one that cleared the
  // field, would show in the final check.
  page("ptt-set-binding", "K:KeyA");
  for (const auto& payload :
       {shell::Json(5), shell::Json(nullptr), shell::Json::array({"K:KeyB"}), shell::Json{{"binding", "K:KeyB"}}}) {
    page("ptt-set-binding", payload);
  }
  EXPECT_EQ(hotkeys->fields().ptt_binding, "K:KeyA");
}

TEST_F(HotkeysTest, MouseButtonTransitionsOfOneRecordBothCount) {
  enable();
  page("ptt-set-binding", "B:Unknown(1)");
  key(input::MouseRecord{input::mouse_flag::button4_down});
  // One record carries the release of the bound button and the press of another. Reading just one
  // of the two transitions could miss the release and leave push-to-talk on.
  key(input::MouseRecord{input::mouse_flag::button4_up | input::mouse_flag::left_down});
  EXPECT_EQ(wait_for("ptt", 2), (std::vector<std::string>{"true", "false"}));
}

TEST_F(HotkeysTest, QuickMuteChangesRegisterOnlyTheNewest) {
  page("hotkey-set-mute", "A:Control+F1");
  page("hotkey-set-mute", "A:Control+F2");
  // Started only after both changes are in, so the workers find them together and the result does
  // not depend on timing. The first accelerator is skipped without being registered.
  hotkeys->start_workers();
  settle_accelerators(1);
  EXPECT_EQ(shortcuts->registrations, (std::vector<std::string>{"Control+F2"}));
  EXPECT_EQ(hotkeys->fields().mute_accelerator, "Control+F2");
  shortcuts->press("Control+F2", shell::ShortcutState::pressed);
  shortcuts->press("Control+F2", shell::ShortcutState::released);
  // Mute toggles on the press alone, so the release adds no second event.
  EXPECT_EQ(received("hotkey-mute"), (std::vector<std::string>{"null"}));
}

TEST_F(HotkeysTest, RefusedAcceleratorKeepsTheOldOne) {
  hotkeys->start_workers();
  page("hotkey-set-mute", "A:Control+F1");
  settle_accelerators(1);
  shortcuts->refused.insert("Control+F9");
  page("hotkey-set-mute", "A:Control+F9");
  settle_accelerators(2);
  EXPECT_EQ(received("hotkey-register-failed"), (std::vector<std::string>{R"(["mute","A:Control+F9"])"}));
  // The old accelerator has to survive a refusal, or the user would be left with none. The press
  // below shows that it still works and not just that its name was kept.
  EXPECT_EQ(hotkeys->fields().mute_accelerator, "Control+F1");
  shortcuts->press("Control+F1", shell::ShortcutState::pressed);
  EXPECT_EQ(received("hotkey-mute"), (std::vector<std::string>{"null"}));

  auto before = shortcuts->registrations.size();
  page("hotkey-set-mute", "A:Control+F1");  // the same again
  // Setting the accelerator already in use counts as an applied change but leads to no new
  // registration, which the fake would refuse as already held.
  settle_accelerators(3);
  EXPECT_EQ(shortcuts->registrations.size(), before);
  EXPECT_EQ(received("hotkey-register-failed").size(), 1u);
}

TEST_F(HotkeysTest, AShortcutPressedAfterTheHotkeysAreGoneReachesNothing) {
  hotkeys->start_workers();
  page("ptt-set-accel", "A:Alt+F5");
  page("hotkey-set-mute", "A:Control+F1");
  settle_accelerators(2);
  // What the plug-in had already taken up for delivery when the hotkeys went.
  std::vector<shell::ShortcutHandler> taken;
  {
    // The lock has to be released before the hotkeys go, since unregistering takes the same mutex.
    std::lock_guard lock(shortcuts->mutex);
    for (const auto& [accelerator, handler] : shortcuts->held) taken.push_back(handler);
  }
  ASSERT_EQ(taken.size(), 2u);
  // Setting the accelerator has already sent a false to the page, so the count is compared instead
  // of expecting none.
  const auto ptt_before = received("ptt").size();
  hotkeys.reset();
  EXPECT_FALSE(shortcuts->is_registered("Alt+F5"));
  EXPECT_FALSE(shortcuts->is_registered("Control+F1"));
  // These copies outlive the hotkeys. Calling them must neither touch the destroyed object nor
  // send an event.
  for (const auto& handler : taken) handler(shell::ShortcutState::pressed);
  host.run_pending();
  EXPECT_TRUE(received("hotkey-mute").empty());
  EXPECT_EQ(received("ptt").size(), ptt_before);
}

TEST_F(HotkeysTest, EmptyPushToTalkAcceleratorKeepsTheRawBindingAndSendsFalse) {
  hotkeys->start_workers();
  page("ptt-set-binding", "K:ShiftRight");
  page("ptt-set-accel", "A:Alt+F5");
  settle_accelerators(1);
  EXPECT_EQ(hotkeys->fields().ptt_binding, "");  // any non-empty text clears the raw binding
  // Set again after the accelerator cleared it, to show that the empty text removes the
  // accelerator and leaves this binding alone.
  page("ptt-set-binding", "K:ShiftRight");
  page("ptt-set-accel", "");
  settle_accelerators(2);
  EXPECT_EQ(hotkeys->fields().ptt_binding, "K:ShiftRight");
  EXPECT_FALSE(hotkeys->fields().ptt_accelerator);
  EXPECT_FALSE(shortcuts->is_registered("Alt+F5"));
  // One false for each change of the accelerator, so a press held through the old one cannot stay
  // on.
  EXPECT_EQ(received("ptt"), (std::vector<std::string>{"false", "false"}));
  EXPECT_EQ(followed(), (std::vector<bool>{false, false}));
}

TEST_F(HotkeysTest, PushToTalkAcceleratorRepeatsWhileHeld) {
  hotkeys->start_workers();
  page("ptt-set-accel", "A:Alt+F5");
  settle_accelerators(1);
  shortcuts->press("Alt+F5", shell::ShortcutState::pressed);
  shortcuts->press("Alt+F5", shell::ShortcutState::pressed);
  shortcuts->press("Alt+F5", shell::ShortcutState::released);
  // The first false comes from setting the accelerator. Repeated presses are passed on here,
  // unlike those of a raw key, which give a single true while held.
  EXPECT_EQ(received("ptt"), (std::vector<std::string>{"false", "true", "true", "false"}));
}

TEST_F(HotkeysTest, HidWantStoresFlags) {
  struct Case {
    shell::Json payload;
    std::uint8_t flags;
  };
  // capture adds 1 and call adds 2, so both give 3. Only a JSON true counts: the number 1 leaves
  // the flag off. The last two rows are a bare string and null, which count as no flags.
  const Case cases[] = {
      {{{"capture", true}, {"call", false}}, 1},
      {{{"call", true}}, 2},
      {{{"capture", true}, {"call", true}}, 3},
      {{{"capture", 1}}, 0},
      {"capture", 0},
      {nullptr, 0},
  };
  for (const auto& c : cases) {
    // Sets both flags first, so a row expecting 0 shows that the payload replaced the earlier
    // value and was not just ignored.
    page("hid-input-want", shell::Json{{"capture", true}, {"call", true}});
    page("hid-input-want", c.payload);
    EXPECT_EQ(hotkeys->hid_want(), c.flags) << c.payload.dump();
  }
}

TEST_F(HotkeysTest, ControllerBindingReachesTheSameHandler) {
  namespace fx = hid_fixtures;
  auto pad = controllers->plug(fx::device(fx::game_pad, 5));
  (void)pad;
  hid_input::DeviceIdentity identity{
      hid_input::fnv1a(hid_input::device_key(fx::path_of(0x045e, 0x028e, "/devices/usb1/1-2:1.0"))), 0x045e, 0x028e, 16,
      1};
  auto binding = hid_input::format_binding(identity, "Pad", {hid_input::Control::Kind::button, 1, 0, 0});
  // Bound before enabling, so the first state report already lists the binding. The pad is
  // connected but not armed until the page asks for a call.
  page("ptt-set-binding", binding);
  enable();
  auto state = wait_for("hid-state", 1);
  ASSERT_EQ(state.size(), 1u);
  // Compared as text with the binding pasted in, so the keys have to come in alphabetical order.
  EXPECT_EQ(state[0], R"({"armed":false,"bindings":[{"binding":")" + binding + R"(","connected":true}],"ready":true})");
  page("hid-input-want", shell::Json{{"call", true}});
  wait_for("hid-state", 2);
  controllers->wait_idle();
  // Waits for the pad to be opened, then passes the settling time; a press sent earlier would be
  // taken as already held.
  controllers->advance(500ms);
  controllers->send(pad, {1, 1, 0, 8, 0, 0, 0, 0});
  EXPECT_EQ(wait_for("ptt", 1), (std::vector<std::string>{"true"}));
  // Nothing changed since the second report, but a query is answered with a third.
  page("hid-state-query");
  EXPECT_EQ(wait_for("hid-state", 3).size(), 3u);
}

}  // namespace
}  // namespace quorin::hotkeys
