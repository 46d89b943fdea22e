// The real listeners of an X session (Xvfb under the test run), driven by keys sent through XTest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <thread>

#include "platform/input/keyboard_mouse_source.h"
#include "platform/shell/global_shortcut.h"
#include "platform/shell/global_shortcut_commands.h"
#include "platform/shell/headless/headless_shell.h"
#include "tests/global_input/page_host.h"
#include "src/global_input/hotkeys.h"

// Xlib's macros (None, Bool, Status…) would clash with the headers above: it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace quorin::hotkeys {
namespace {

using namespace std::chrono_literals;

// A second client of the display that types.
// A loaded shared display may refuse a connection for a moment: the typist asks again for a while.
Display* open_display_patiently() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (Display* display = XOpenDisplay(nullptr)) return display;
    std::this_thread::sleep_for(100ms);
  }
  return nullptr;
}

struct Typist {
  Display* display = open_display_patiently();
  ~Typist() {
    if (display) XCloseDisplay(display);
  }
  void key(KeySym symbol, bool down) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down ? True : False, 0);
    XSync(display, False);
  }
  void tap(KeySym symbol) {
    key(symbol, true);
    key(symbol, false);
  }
  void button(unsigned number, bool down) {
    XTestFakeButtonEvent(display, number, down ? True : False, 0);
    XSync(display, False);
  }
};

class XSession : public ::testing::Test, public PageHost {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: tools/run-tests.sh runs these under Xvfb";
    int first_event = 0, first_error = 0, major = 0, minor = 0;
    ASSERT_NE(typist.display, nullptr) << "the test display refused a connection for 10 s";
    if (!XTestQueryExtension(typist.display, &first_event, &first_error, &major, &minor)) {
      GTEST_SKIP() << "the X server has no XTest";
    }
    ASSERT_TRUE(host.start({}));
    ASSERT_TRUE(host.create_window({.label = "main", .url = "index.html"}));
    for (const auto* name : {"ptt", "hotkey-mute", "ptt-captured", "hotkey-capture-aborted", "global-input-ready",
                             "hotkey-register-failed"}) {
      host.listen_in_page("main", name);
    }
    hotkeys = std::make_unique<Hotkeys>(host, Engines{shell::x11_shortcuts(nullptr),
                                                      [this](bool pressed) {
                                                        std::lock_guard lock(mutex);
                                                        follows.push_back(pressed);
                                                      },
                                                      [] { return input::xinput2_source(); },
                                                      [] { return std::shared_ptr<input::hid::HidPlatform>(); }, 10s});
    for (std::string_view event :
         {"ptt-set-binding", "hotkey-set-mute", "ptt-capture-start", "hotkey-capture-deafen", "enable-global-input"}) {
      auto handle = hotkeys->listener(event);
      host.listen(std::string(event), [this, handle](const shell::PageEvent& e) { handle(host, e); });
    }
    hotkeys->start_workers();
  }

  // Serves the main thread a while: for checks that something did not happen.
  void serve(std::chrono::milliseconds span) {
    for (auto end = std::chrono::steady_clock::now() + span; std::chrono::steady_clock::now() < end;) {
      host.run_pending();
      std::this_thread::sleep_for(5ms);
    }
  }

  void enable() {
    page("enable-global-input");
    ASSERT_EQ(wait_for("global-input-ready", 1), (std::vector<std::string>{"true"}));
    page("enable-global-input");
    ASSERT_EQ(wait_for("global-input-ready", 2), (std::vector<std::string>{"true", "true"}));
  }

  Typist typist;
  std::mutex mutex;
  std::vector<bool> follows;
  std::unique_ptr<Hotkeys> hotkeys;
};

TEST_F(XSession, RightShiftHeldIsPushToTalkOnce) {
  enable();
  page("ptt-set-binding", "K:ShiftRight");
  typist.key(XK_Shift_R, true);
  typist.key(XK_Shift_R, true);  // a repeated press
  typist.key(XK_Shift_R, false);
  EXPECT_EQ(wait_for("ptt", 2), (std::vector<std::string>{"true", "false"}));
  std::lock_guard lock(mutex);
  EXPECT_EQ(follows, (std::vector<bool>{true, false}));
}

TEST_F(XSession, MouseExtraButtonIsABinding) {
  enable();
  page("ptt-set-binding", "B:Unknown(1)");
  typist.button(8, true);
  typist.button(8, false);
  EXPECT_EQ(wait_for("ptt", 2), (std::vector<std::string>{"true", "false"}));
}

TEST_F(XSession, CapturePassesOverModifiers) {
  enable();
  host.engine("main")->focused = true;
  page("ptt-capture-start");
  typist.tap(XK_Shift_L);
  typist.tap(XK_Control_R);
  typist.tap(XK_m);
  EXPECT_EQ(wait_for("ptt-captured", 1), (std::vector<std::string>{"\"K:KeyM\""}));
}

TEST_F(XSession, CaptureWithoutFocusAbortsAndTheKeyStillMutes) {
  enable();
  page("hotkey-set-mute", "K:KeyM");
  for (int i = 0; i < 2000 && hotkeys->fields().mute_binding.empty(); ++i) std::this_thread::sleep_for(5ms);
  host.engine("main")->focused = false;
  page("hotkey-capture-deafen");
  typist.tap(XK_m);
  EXPECT_EQ(wait_for("hotkey-capture-aborted", 1), (std::vector<std::string>{"null"}));
  EXPECT_EQ(wait_for("hotkey-mute", 1), (std::vector<std::string>{"null"}));
}

TEST_F(XSession, LoginInFrontStartsNothing) {
  ASSERT_TRUE(host.create_window({.label = "login", .url = "https://example.org/"}));
  ASSERT_TRUE(host.hide_window("main"));
  page("enable-global-input");
  page("ptt-set-binding", "K:ShiftRight");
  typist.tap(XK_Shift_R);
  serve(300ms);
  EXPECT_TRUE(received("global-input-ready").empty());
  EXPECT_TRUE(received("ptt").empty());
}

TEST(GlobalShortcuts, GrabbedAcceleratorReportsPressAndRelease) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: tools/run-tests.sh runs these under Xvfb";
  Typist typist;
  ASSERT_NE(typist.display, nullptr) << "the test display refused a connection for 10 s";
  auto plugin = shell::x11_shortcuts(nullptr);
  std::mutex mutex;
  std::vector<shell::ShortcutState> states;
  std::promise<void> released;
  ASSERT_TRUE(plugin->register_shortcut("Control+Shift+F5", [&](shell::ShortcutState state) {
    std::lock_guard lock(mutex);
    states.push_back(state);
    if (state == shell::ShortcutState::released) released.set_value();
  }));
  EXPECT_TRUE(plugin->is_registered("ctrl+shift+f5"));
  EXPECT_FALSE(plugin->register_shortcut("Control+Shift+F5", [](shell::ShortcutState) {}));  // already ours

  typist.key(XK_Control_L, true);
  typist.key(XK_Shift_L, true);
  typist.tap(XK_F5);
  typist.key(XK_Shift_L, false);
  typist.key(XK_Control_L, false);
  ASSERT_EQ(released.get_future().wait_for(10s), std::future_status::ready);
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(states,
              (std::vector<shell::ShortcutState>{shell::ShortcutState::pressed, shell::ShortcutState::released}));
  }
  EXPECT_TRUE(plugin->unregister_shortcut("Control+Shift+F5"));
  EXPECT_FALSE(plugin->is_registered("Control+Shift+F5"));
  EXPECT_FALSE(plugin->unregister_shortcut("Control+Shift+F5"));
}

TEST(GlobalShortcuts, KeyHeldByAnotherProgramIsRefused) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: tools/run-tests.sh runs these under Xvfb";
  Typist other;
  ASSERT_NE(other.display, nullptr) << "the test display refused a connection for 10 s";
  auto code = XKeysymToKeycode(other.display, XK_F7);
  XGrabKey(other.display, code, Mod1Mask, DefaultRootWindow(other.display), True, GrabModeAsync, GrabModeAsync);
  XSync(other.display, False);
  auto plugin = shell::x11_shortcuts(nullptr);
  EXPECT_FALSE(plugin->register_shortcut("Alt+F7", [](shell::ShortcutState) {}));
  EXPECT_FALSE(plugin->is_registered("Alt+F7"));
  EXPECT_TRUE(plugin->register_shortcut("Alt+F8", [](shell::ShortcutState) {}));
}

TEST(GlobalShortcuts, PageCommandsReportOnTheHandlerChannel) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display: tools/run-tests.sh runs these under Xvfb";
  Typist typist;
  ASSERT_NE(typist.display, nullptr) << "the test display refused a connection for 10 s";
  std::mutex mutex;
  std::vector<shell::Json> pushed;
  std::promise<void> released;
  shell::Invocation call;
  call.command = "plugin:global-shortcut|register";
  call.channels = [&](std::uint32_t id, std::optional<shell::ChannelMessage> message) -> shell::RoadAnswer {
    std::lock_guard lock(mutex);
    if (id == 7 && message) {
      pushed.push_back(std::get<shell::Json>(*message));
      if (pushed.size() == 2) released.set_value();
    }
    return true;
  };
  call.body = shell::Json{{"shortcuts", {"Control+F6"}}, {"handler", "__CHANNEL__:7"}};
  ASSERT_TRUE(shell::shortcut_register(call));
  call.body = shell::Json{{"shortcut", "Control+F6"}};
  EXPECT_EQ(shell::shortcut_is_registered(call), shell::Json(true));

  typist.key(XK_Control_L, true);
  typist.tap(XK_F6);
  typist.key(XK_Control_L, false);
  ASSERT_EQ(released.get_future().wait_for(10s), std::future_status::ready);
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(pushed[0]["shortcut"], "Control+F6");
    EXPECT_EQ(pushed[0]["state"], "Pressed");
    EXPECT_EQ(pushed[1]["state"], "Released");
    EXPECT_EQ(pushed[0]["id"], pushed[1]["id"]);
  }
  EXPECT_TRUE(shell::shortcut_unregister_all(call));
  EXPECT_EQ(shell::shortcut_is_registered(call), shell::Json(false));

  call.body = shell::Json{{"shortcuts", {"Control+F6"}}};  // no handler
  EXPECT_FALSE(shell::shortcut_register(call));
  call.body = shell::Json{{"shortcuts", {"Control+Nothing"}}, {"handler", "__CHANNEL__:7"}};
  EXPECT_FALSE(shell::shortcut_register(call));
}

TEST(GlobalShortcuts, WithoutADisplayEveryRegistrationIsRefused) {
  auto plugin = shell::x11_shortcuts(":4711");
  EXPECT_FALSE(plugin->register_shortcut("Control+F5", [](shell::ShortcutState) {}));
  EXPECT_FALSE(plugin->is_registered("Control+F5"));
}

TEST(GlobalShortcuts, AcceleratorGrammar) {
  struct Case {
    std::string_view text;
    bool parses;
    unsigned modifiers;
    std::string keysym;
  };
  const Case cases[] = {
      {"Control+Shift+F5", true, ControlMask | ShiftMask, "F5"},
      {"CommandOrControl+KeyK", true, ControlMask, "k"},
      {"alt+space", true, Mod1Mask, "space"},
      {"Super+Digit1", true, Mod4Mask, "1"},
      {"Shift+ArrowUp", true, ShiftMask, "Up"},
      {"F24", true, 0, "F24"},
      {"Control+", false, 0, ""},
      {"Control+Shift", false, 0, ""},
      {"A+B", false, 0, ""},
      {"F25", false, 0, ""},
      {"Control+Bogus", false, 0, ""},
      {"F5+Control", false, 0, ""},
      {"", false, 0, ""},
  };
  for (const auto& c : cases) {
    auto parsed = shell::parse_accelerator(c.text);
    ASSERT_EQ(parsed.has_value(), c.parses) << c.text;
    if (parsed) {
      EXPECT_EQ(*parsed, (shell::Accelerator{c.modifiers, c.keysym})) << c.text;
    }
  }
}

TEST(GlobalShortcuts, RefusalReachesThePageAndTheOldOneStays) {
  shell::headless::HeadlessShell host{shell::ShellSpec{}};
  ASSERT_TRUE(host.start({}));
  ASSERT_TRUE(host.create_window({.label = "main", .url = "index.html"}));
  host.listen_in_page("main", "hotkey-register-failed");
  Hotkeys hotkeys(host, Engines{shell::x11_shortcuts(":4711"), {}, {}, {}, 10s});
  auto handle = hotkeys.listener("hotkey-set-mute");
  host.listen("hotkey-set-mute", [&](const shell::PageEvent& e) { handle(host, e); });
  hotkeys.start_workers();
  host.emit_from_page("main", "hotkey-set-mute", "A:Control+F5");
  for (int i = 0; i < 2000 && hotkeys.changes_applied() < 1; ++i) std::this_thread::sleep_for(5ms);
  host.run_pending();
  ASSERT_EQ(host.window("main")->received.size(), 1u);
  EXPECT_EQ(host.window("main")->received[0].payload, R"(["mute","A:Control+F5"])");
  EXPECT_FALSE(hotkeys.fields().mute_accelerator);
}

}  // namespace
}  // namespace quorin::hotkeys
