#pragma once
// The 1920 × 1080 monitor the X benchmarks read, defined over the screen's top left corner; none
// (after saying why) when the screen is smaller. Include after our own headers: it brings X's.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <optional>

namespace bench_monitor {

inline std::optional<Atom> define_full_hd(Display* display, bool primary) {
  if (DisplayWidth(display, 0) < 1920 || DisplayHeight(display, 0) < 1080) {
    std::fprintf(stderr, "the X screen is smaller than 1920×1080\n");
    return std::nullopt;
  }
  XRRMonitorInfo info{};
  info.name = XInternAtom(display, "QUORIN-BENCH", False);
  info.width = 1920;
  info.height = 1080;
  info.mwidth = 480;
  info.mheight = 270;
  info.primary = primary;
  XRRSetMonitor(display, DefaultRootWindow(display), &info);
  return info.name;
}

}  // namespace bench_monitor
