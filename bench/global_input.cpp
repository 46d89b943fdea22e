// Cost per input event, side by side on the same injected keys: from an XInput2 raw event to the
// page's "ptt" (our listener, naming, the push-to-talk handler and the emission) against a bare
// XInput2 raw-event reader that only counts. Goal: at most 1.2 times the bare reader. Needs an X
// display with XTest.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/input/keyboard_mouse_source.h"
#include "platform/shell/headless/headless_shell.h"
#include "src/global_input/hotkeys.h"

// X's headers last: their macros (Status, None) would break ours.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using namespace quorin;
using Clock = std::chrono::steady_clock;
constexpr int kRounds = 15;
constexpr int kEvents = 400;  // presses and releases of right Shift

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The baseline: raw key events of the root window, counted as they are read.
struct BareReader {
  Display* display = XOpenDisplay(nullptr);
  int opcode = 0;

  bool open() {
    int event = 0, error = 0, major = 2, minor = 2;
    if (!display || !XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return false;
    if (XIQueryVersion(display, &major, &minor) != Success) return false;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XSync(display, False);
    return true;
  }

  // Reads until `count` raw key events came; the time the last one was read.
  Clock::time_point read(int count) {
    int seen = 0;
    while (seen < count) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != GenericEvent || event.xcookie.extension != opcode) continue;
      if (XGetEventData(display, &event.xcookie)) {
        const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
        if (raw->detail > 0) ++seen;
        XFreeEventData(display, &event.xcookie);
      }
    }
    return Clock::now();
  }
};

}  // namespace

int main() {
  Display* typist = XOpenDisplay(nullptr);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!typist || !XTestQueryExtension(typist, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "no X display with XTest\n");
    return 2;
  }
  BareReader bare;
  if (!bare.open()) {
    std::fprintf(stderr, "no XInput 2 on the display\n");
    return 2;
  }

  shell::headless::HeadlessShell host{shell::ShellSpec{}};
  (void)host.start({});
  (void)host.create_window({.label = "main", .url = "index.html"});
  host.listen_in_page("main", "ptt");
  host.listen_in_page("main", "global-input-ready");
  hotkeys::Hotkeys hotkeys(host, hotkeys::Engines{nullptr,
                                                  {},
                                                  [] { return input::xinput2_source(); },
                                                  [] { return std::shared_ptr<input::hid::HidPlatform>(); },
                                                  std::chrono::seconds(2)});
  for (std::string_view name : {"ptt-set-binding", "enable-global-input"}) {
    auto handle = hotkeys.listener(name);
    host.listen(std::string(name), [&, handle](const shell::PageEvent& e) { handle(host, e); });
  }
  host.emit_from_page("main", "ptt-set-binding", "K:ShiftRight");
  host.emit_from_page("main", "enable-global-input", nullptr);
  while (host.window("main")->received.empty()) host.run_pending();

  const auto shift = XKeysymToKeycode(typist, XK_Shift_R);
  std::vector<double> ours_us, bare_us;
  for (int round = 0; round < kRounds; ++round) {
    const std::size_t before = host.window("main")->received.size();
    std::atomic<Clock::time_point::rep> bare_done{0};
    std::thread reader([&] { bare_done.store(bare.read(kEvents).time_since_epoch().count()); });
    const auto start = Clock::now();
    for (int i = 0; i < kEvents; ++i) XTestFakeKeyEvent(typist, shift, i % 2 == 0 ? True : False, 0);
    XSync(typist, False);
    while (host.window("main")->received.size() < before + kEvents) host.run_pending();
    const auto ours_done = Clock::now();
    reader.join();
    const auto bare_end = Clock::time_point(Clock::duration(bare_done.load()));
    ours_us.push_back(std::chrono::duration<double, std::micro>(ours_done - start).count() / kEvents);
    bare_us.push_back(std::chrono::duration<double, std::micro>(bare_end - start).count() / kEvents);
  }
  const double ratio = median(ours_us) / median(bare_us);
  std::printf(
      "per raw key event, median of %d rounds of %d: bare XInput2 reader %.1f µs · to the \"ptt\" emission %.1f µs "
      "(%.2f×, goal ≤ 1.2×)\n",
      kRounds, kEvents, median(bare_us), median(ours_us), ratio);
  (void)hotkeys.stop(std::chrono::seconds(2));
  XCloseDisplay(typist);
  return ratio <= 1.2 ? 0 : 1;
}
