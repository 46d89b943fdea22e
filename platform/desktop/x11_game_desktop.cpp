#include "platform/desktop/x11_game_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/desktop/game_processes.h"
#include "platform/desktop/process.h"
#include "platform/desktop/x11_desktop.h"
#include "platform/desktop/x11_display.h"
#include "platform/desktop/x11_properties.h"

namespace quorin::desktop {

namespace {

using x11::atom;

std::uint32_t pid_of(Display* display, Window window) {
  auto pid = x11::cardinal(display, window, atom(display, "_NET_WM_PID"));
  return pid ? static_cast<std::uint32_t>(*pid) : 0;
}

std::optional<Rect> area_of(Display* display, Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return std::nullopt;
  Window child = None;
  int x = 0, y = 0;
  if (XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) == 0)
    return std::nullopt;
  return Rect{x, y, x + attributes.width, y + attributes.height};
}

std::string class_of(Display* display, Window window) {
  XClassHint hint{nullptr, nullptr};
  if (XGetClassHint(display, window, &hint) == 0) return {};
  std::string name = hint.res_class != nullptr ? hint.res_class : "";
  if (hint.res_name != nullptr) XFree(hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  return name;
}

// The top-level client a focused window belongs to.
Window top_level_of(Display* display, Window window) {
  const Window root = DefaultRootWindow(display);
  while (true) {
    Window root_back = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root_back, &parent, &children, &count) == 0) return None;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == None) return x11::client_of(display, window);
    window = parent;
  }
}

std::int64_t overlap(const Rect& a, const Rect& b) {
  const std::int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const std::int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

X11GameDesktop::X11GameDesktop() : base_(std::make_unique<X11Desktop>()) {}

X11GameDesktop::~X11GameDesktop() { stop_watch(); }

std::expected<std::vector<Monitor>, std::string> X11GameDesktop::monitors() { return base_->monitors(); }

WindowWalk X11GameDesktop::windows() { return base_->windows(); }

std::optional<Icon> X11GameDesktop::ask_icon(std::int64_t window, IconSize size, std::chrono::milliseconds limit) {
  return base_->ask_icon(window, size, limit);
}

std::optional<Icon> X11GameDesktop::class_icon(std::int64_t window) { return base_->class_icon(window); }

std::map<std::uint32_t, std::string> X11GameDesktop::process_names(const std::set<std::uint32_t>& pids) {
  return base_->process_names(pids);
}

X11Display* X11GameDesktop::display() {
  std::call_once(opened_, [this] { display_ = X11Display::open(); });
  return display_.get();
}

std::optional<std::vector<ProcessEntry>> X11GameDesktop::processes() { return game_processes(); }

std::optional<std::string> X11GameDesktop::image_name(std::uint32_t pid) { return game_image_name(pid); }

std::optional<std::uint64_t> X11GameDesktop::started(std::uint32_t pid) { return start_ticks(pid); }

GameWindowWalk X11GameDesktop::game_windows() {
  const GameWindowWalk broken{{}, true};
  X11Display* x = display();
  if (!x) return broken;
  std::lock_guard lock(x->mutex());
  Display* display = x->get();
  auto tops = x11::top_levels(display);
  if (!tops) return broken;
  (void)x->failed_since();
  GameWindowWalk walk;
  const Atom net_state = atom(display, "_NET_WM_STATE");
  const Atom hidden = atom(display, "_NET_WM_STATE_HIDDEN");
  for (Window top : *tops) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, top, &attributes) == 0 || x->failed_already()) continue;
    const Window client = x11::client_of(display, top);
    GameWindow w;
    w.handle = static_cast<std::int64_t>(client);
    w.visible = attributes.map_state == IsViewable;
    if (auto state = x11::read_property(display, client, net_state, XA_ATOM); state && state->format == 32)
      w.visible = w.visible && std::ranges::count(state->items, hidden) == 0;
    Window owner = None;
    w.owned = XGetTransientForHint(display, client, &owner) != 0 && owner != None;
    w.class_name = class_of(display, client);
    w.title = x11::title_of(display, client);
    w.pid = pid_of(display, client);
    if (x->failed_already()) continue;
    walk.windows.push_back(std::move(w));
  }
  return walk;
}

std::vector<std::uint32_t> X11GameDesktop::descendant_pids(std::int64_t) { return {}; }

std::uint32_t X11GameDesktop::window_pid(std::int64_t window) {
  X11Display* x = display();
  if (!x || window <= 0) return 0;
  std::lock_guard lock(x->mutex());
  const std::uint32_t pid = pid_of(x->get(), static_cast<Window>(window));
  return x->failed_already() ? 0 : pid;
}

std::optional<Foreground> X11GameDesktop::foreground() {
  X11Display* x = display();
  if (!x) return std::nullopt;
  std::lock_guard lock(x->mutex());
  Display* display = x->get();
  Window window = None;
  // A window manager keeps the active window on the root; without one the input focus stands for it.
  auto active = x11::read_property(display, DefaultRootWindow(display), atom(display, "_NET_ACTIVE_WINDOW"), XA_WINDOW);
  if (active && active->format == 32) {
    if (!active->items.empty()) window = static_cast<Window>(active->items.front());
  } else {
    int revert = 0;
    XGetInputFocus(display, &window, &revert);
    if (window == PointerRoot) window = None;
    if (window != None) window = top_level_of(display, window);
  }
  if (window == None || x->failed_since()) return std::nullopt;
  const std::uint32_t pid = pid_of(display, window);
  if (x->failed_already()) return std::nullopt;
  return Foreground{static_cast<std::int64_t>(window), pid};
}

std::optional<Rect> X11GameDesktop::client_area(std::int64_t window) {
  X11Display* x = display();
  if (!x || window <= 0) return std::nullopt;
  std::lock_guard lock(x->mutex());
  auto area = area_of(x->get(), static_cast<Window>(window));
  if (x->failed_already()) return std::nullopt;
  return area;
}

std::optional<MonitorArea> X11GameDesktop::monitor_of(std::int64_t window) {
  X11Display* x = display();
  if (!x || window <= 0) return std::nullopt;
  std::lock_guard lock(x->mutex());
  Display* display = x->get();
  const auto area = area_of(display, static_cast<Window>(window));
  if (!area || x->failed_already()) return std::nullopt;
  int count = 0;
  XRRMonitorInfo* found = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  if (found == nullptr) return std::nullopt;
  std::optional<MonitorArea> best;
  std::int64_t best_overlap = -1;
  double best_distance = 0;
  const double cx = (area->left + area->right) / 2.0, cy = (area->top + area->bottom) / 2.0;
  for (int i = 0; i < count; ++i) {
    const Rect monitor{found[i].x, found[i].y, found[i].x + found[i].width, found[i].y + found[i].height};
    const std::int64_t shared = overlap(*area, monitor);
    const double distance =
        std::hypot((monitor.left + monitor.right) / 2.0 - cx, (monitor.top + monitor.bottom) / 2.0 - cy);
    if (shared > best_overlap || (shared == best_overlap && distance < best_distance)) {
      best = MonitorArea{static_cast<std::int64_t>(found[i].name), monitor};
      best_overlap = shared;
      best_distance = distance;
    }
  }
  XRRFreeMonitors(found);
  return best;
}

std::optional<std::uint32_t> X11GameDesktop::dpi_of(std::int64_t window) {
  X11Display* x = display();
  if (!x || window <= 0) return std::nullopt;
  std::lock_guard lock(x->mutex());
  Display* display = x->get();
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, static_cast<Window>(window), &attributes) == 0 || x->failed_already())
    return std::nullopt;
  // X keeps one scale for the screen.
  const int screen = DefaultScreen(display);
  const int millimetres = DisplayWidthMM(display, screen);
  if (millimetres <= 0) return 96;
  return static_cast<std::uint32_t>(std::lround(DisplayWidth(display, screen) * 25.4 / millimetres));
}

void X11GameDesktop::watch(std::function<void(DesktopChange)> notice) {
  stop_watch();
  if (!notice) return;
  std::lock_guard lock(watch_mutex_);
  auto x = X11Display::open();
  if (!x || pipe(wake_pipe_) != 0) return;
  watcher_ = std::thread([x, notice = std::move(notice), stop = wake_pipe_[0]] {
    try {
      Display* display = x->get();
      const Window root = DefaultRootWindow(display);
      const Atom active = atom(display, "_NET_ACTIVE_WINDOW");
      int rr_event = 0, rr_error = 0;
      const bool randr = XRRQueryExtension(display, &rr_event, &rr_error) != 0;
      XSelectInput(display, root, PropertyChangeMask);
      if (randr) XRRSelectInput(display, root, RRScreenChangeNotifyMask);
      XFlush(display);
      pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {stop, POLLIN, 0}};
      while (poll(fds, 2, -1) >= 0 && (fds[1].revents & POLLIN) == 0) {
        while (XPending(display) > 0) {
          XEvent event;
          XNextEvent(display, &event);
          if (event.type == PropertyNotify && event.xproperty.atom == active) notice(DesktopChange::foreground);
          if (randr && event.type == rr_event + RRScreenChangeNotify) notice(DesktopChange::display);
        }
      }
    } catch (...) {
      std::fprintf(stderr, "[окно] слежение за рабочим столом упало\n");
    }
  });
}

void X11GameDesktop::stop_watch() {
  std::lock_guard lock(watch_mutex_);
  if (!watcher_.joinable()) return;
  const char stop = 1;
  (void)!write(wake_pipe_[1], &stop, 1);
  watcher_.join();
  close(wake_pipe_[0]);
  close(wake_pipe_[1]);
  wake_pipe_[0] = wake_pipe_[1] = -1;
}

}  // namespace quorin::desktop
