// The source picker's refresh, side by side in one run: the source list plus eight pictures at 320
// pixels from the workshop (its grabbers open, as while the picker stays open), against the same work
// done bare: the list's X requests (the monitors, the tree, each window's attributes and the
// properties the list reads) with each owner's name from /proc, then XShm reads of the same eight
// sources (the monitor, each window's XComposite pixmap) and a bare libyuv ARGBScale of each to its
// fitted size. The listing alone is shown beside its bare requests too. Goal: the picker's refresh at
// most 1.5 times the bare one. Needs an X display of at least 1920 × 1080.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <libyuv/scale_argb.h>

#include "bench/frame_timing.h"
#include "platform/capture/x11.h"
#include "src/screen_capture/conversion.h"
#include "src/screen_capture/sources_list.h"
#include "src/screen_capture/workshop.h"

// X's headers last: their macros (Status, None) would break ours.
#include "bench/full_hd_monitor.h"
#include "bench/shm_read.h"
#include "platform/desktop/x11_desktop.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xrandr.h>

namespace {

using namespace quorin;
using bench_shm::ShmRead;
using bench_timing::median_us;
using bench_timing::time_us;
constexpr int kRounds = 60;
constexpr int kWindows = 7;
constexpr std::uint32_t kSide = 320;

// What the list asks of X and of /proc, with nothing around it: the monitors, the top-level
// windows, and each one's attributes, state, desktop, type, title, owner and icon; true when it found
// all `windows`.
bool bare_listing(Display* display, std::size_t windows) {
  const Window root = DefaultRootWindow(display);
  int monitors = 0;
  if (XRRMonitorInfo* found = XRRGetMonitors(display, root, True, &monitors)) XRRFreeMonitors(found);
  Window root_back = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &root_back, &parent, &children, &count) == 0) return false;
  const char* names[] = {"WM_STATE",     "_NET_WM_STATE", "_NET_WM_DESKTOP", "_NET_WM_WINDOW_TYPE",
                         "_NET_WM_NAME", "_NET_WM_PID",   "_NET_WM_ICON"};
  std::size_t listed = 0;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) == 0) continue;
    unsigned long pid = 0;
    for (const char* name : names) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(display, children[i], XInternAtom(display, name, False), 0, 1L << 20, False, AnyPropertyType,
                         &type, &format, &items, &after, &data);
      if (data && format == 32 && items > 0 && std::string_view(name) == "_NET_WM_PID")
        pid = *reinterpret_cast<unsigned long*>(data);
      if (data) XFree(data);
    }
    if (pid != 0) {
      std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
      std::string owner;
      std::getline(comm, owner);
      ++listed;
    }
  }
  if (children) XFree(children);
  return listed == windows;
}

}  // namespace

int main() {
  // The workshop reads X from its own thread.
  XInitThreads();
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  const auto monitor = bench_monitor::define_full_hd(display, true);
  if (!monitor) return 2;

  // Windows of another process, so the list offers them.
  const pid_t other = fork();
  if (other == 0) {
    pause();
    _exit(0);
  }
  std::vector<Window> windows;
  for (int i = 0; i < kWindows; ++i) {
    Window w = XCreateSimpleWindow(display, root, 40 * i, 30 * i, 800, 600, 0, 0, 0x203040 + 0x101010 * i);
    const std::string title = "Окно " + std::to_string(i + 1);
    XChangeProperty(display, w, XInternAtom(display, "_NET_WM_NAME", False), XInternAtom(display, "UTF8_STRING", False),
                    8, PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    const unsigned long pid = static_cast<unsigned long>(other);
    XChangeProperty(display, w, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapWindow(display, w);
    windows.push_back(w);
  }
  XSync(display, False);

  auto platform = std::make_shared<screen_capture::Platform>();
  platform->backend = capture::make_x11_backend();
  auto desktop = std::make_shared<desktop::X11Desktop>();
  std::vector<std::string> ids = {"screen:" + std::to_string(*monitor)};
  for (Window w : windows) ids.push_back("window:" + std::to_string(w));
  auto shop = screen_capture::start_workshop(platform);
  if (!shop) {
    std::fprintf(stderr, "%s\n", shop.error().c_str());
    return 2;
  }
  // The first request opens the grabbers; the picker's refreshes find them open.
  if (screen_capture::request_shots(**shop, ids, kSide).size() != ids.size()) {
    std::fprintf(stderr, "not every source gave a picture\n");
    return 2;
  }

  std::vector<std::unique_ptr<ShmRead>> reads;
  reads.push_back(std::make_unique<ShmRead>(display, root, 0, 0, 1920, 1080));
  for (Window w : windows) {
    XCompositeRedirectWindow(display, w, CompositeRedirectAutomatic);
    reads.push_back(std::make_unique<ShmRead>(display, XCompositeNameWindowPixmap(display, w), 0, 0, 800, 600));
  }
  XSync(display, False);

  std::vector<double> picker, bare, listing, bare_list;
  std::vector<std::uint8_t> scaled(kSide * kSide * 4);
  for (int round = 0; round < kRounds; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // a frame is ready in every grabber
    double list_us = 0;
    picker.push_back(time_us([&] {
      std::expected<std::vector<records::ScreenSource>, std::string> sources;
      list_us =
          time_us([&] { sources = screen_capture::list_sources(*desktop, static_cast<std::uint32_t>(getpid())); });
      auto shots = screen_capture::request_shots(**shop, ids, kSide);
      if (!sources || shots.size() != ids.size()) std::fprintf(stderr, "round %d came short\n", round);
      screen_capture::return_shots(**shop, std::move(shots));  // as the command does once it has sent them
    }));
    listing.push_back(list_us);
    double bare_list_us = 0;
    bare.push_back(time_us([&] {
      bare_list_us = time_us([&] {
        if (!bare_listing(display, windows.size()))
          std::fprintf(stderr, "round %d: the bare listing came short\n", round);
      });
      for (auto& read : reads) {
        read->read();
        const auto fit = screen_capture::fit_size(static_cast<std::uint32_t>(read->image->width),
                                                  static_cast<std::uint32_t>(read->image->height), kSide);
        libyuv::ARGBScale(reinterpret_cast<const std::uint8_t*>(read->image->data), read->image->bytes_per_line,
                          read->image->width, read->image->height, scaled.data(), static_cast<int>(fit.width * 4),
                          static_cast<int>(fit.width), static_cast<int>(fit.height), libyuv::kFilterBox);
      }
    }));
    bare_list.push_back(bare_list_us);
  }
  const double base = median_us(bare);
  const double ratio = median_us(picker) / base;
  std::printf(
      "picker refresh (list + 8 pictures at %u), median of %d: the same work bare %.0f µs · ours %.0f µs "
      "(%.2f×, goal ≤ 1.5×: %s)\n",
      kSide, kRounds, base, median_us(picker), ratio, ratio <= 1.5 ? "met" : "missed");
  std::printf("the listing alone: its bare requests %.0f µs · ours %.0f µs (ratio %.2f×, no goal of its own)\n",
              median_us(bare_list), median_us(listing), median_us(listing) / median_us(bare_list));
  shop->reset();
  reads.clear();
  kill(other, SIGKILL);
  XRRDeleteMonitor(display, root, *monitor);
  XCloseDisplay(display);
  return ratio <= 1.5 ? 0 : 1;
}
