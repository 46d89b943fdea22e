#include "platform/desktop/x11_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <span>

#include "platform/desktop/net_wm_icon.h"
#include "platform/desktop/x11_properties.h"
#include "platform/desktop/process_names.h"
#include "base/utf8.h"

namespace quorin::desktop {

namespace {

using x11::atom;
using x11::cardinal;
using x11::client_of;
using x11::read_property;
using x11::title_of;

constexpr unsigned long kAllDesktops = 0xFFFFFFFFu;
constexpr unsigned long kIconicState = 3;

bool holds_atom(Display* display, Window window, Atom name, std::initializer_list<Atom> wanted) {
  auto property = x11::read_property(display, window, name, XA_ATOM);
  if (!property || property->format != 32) return false;
  return std::ranges::any_of(property->items, [&](unsigned long a) { return std::ranges::count(wanted, a) > 0; });
}

}  // namespace

X11Display* X11Desktop::display() {
  std::call_once(opened_, [this] { display_ = X11Display::open(); });
  return display_.get();
}

std::expected<std::vector<Monitor>, std::string> X11Desktop::monitors() {
  X11Display* x = display();
  if (!x) return std::unexpected("нет дисплея X");
  std::lock_guard lock(x->mutex());
  Display* display = x->get();
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
      (major == 1 && minor < 5)) {
    return std::unexpected("XRandR 1.5 недоступен");
  }
  int count = 0;
  XRRMonitorInfo* found = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  if (x->failed_since() || (found == nullptr && count < 0)) {
    if (found != nullptr) XRRFreeMonitors(found);
    return std::unexpected("XRRGetMonitors отказал");
  }
  struct Placed {
    int x, y;
    Monitor monitor;
  };
  std::vector<Placed> placed;
  for (int i = 0; i < count; ++i) {
    placed.push_back({found[i].x,
                      found[i].y,
                      {.handle = static_cast<std::int64_t>(found[i].name),
                       .width = found[i].width,
                       .height = found[i].height,
                       .primary = found[i].primary != 0}});
  }
  if (found != nullptr) XRRFreeMonitors(found);
  // The server puts the primary first; the picker counts them as they stand, left to right.
  std::ranges::stable_sort(placed, {}, [](const Placed& p) { return std::pair(p.x, p.y); });
  std::vector<Monitor> out;
  for (const auto& p : placed) out.push_back(p.monitor);
  return out;
}

WindowWalk X11Desktop::windows() {
  WindowWalk walk;
  X11Display* x = display();
  if (!x) {
    walk.failed = true;
    return walk;
  }
  std::lock_guard lock(x->mutex());
  Display* display = x->get();
  const Window root = DefaultRootWindow(display);
  auto tops = x11::top_levels(display);
  if (!tops) {
    walk.failed = true;
    return walk;
  }
  (void)x->failed_since();

  const Atom net_state = atom(display, "_NET_WM_STATE");
  const Atom hidden = atom(display, "_NET_WM_STATE_HIDDEN");
  const Atom net_desktop = atom(display, "_NET_WM_DESKTOP");
  const Atom type = atom(display, "_NET_WM_WINDOW_TYPE");
  const Atom utility = atom(display, "_NET_WM_WINDOW_TYPE_UTILITY");
  const Atom toolbar = atom(display, "_NET_WM_WINDOW_TYPE_TOOLBAR");
  const Atom dock = atom(display, "_NET_WM_WINDOW_TYPE_DOCK");
  const Atom wm_state = atom(display, "WM_STATE");
  const Atom pid_atom = atom(display, "_NET_WM_PID");
  const unsigned long current_desktop = cardinal(display, root, atom(display, "_NET_CURRENT_DESKTOP")).value_or(0);

  for (Window top : *tops) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, top, &attributes) == 0 || x->failed_already()) continue;
    const Window client = client_of(display, top);
    TopWindow w;
    w.handle = static_cast<std::int64_t>(client);
    w.visible = attributes.map_state == IsViewable;
    w.iconic = holds_atom(display, client, net_state, {hidden});
    if (auto state = read_property(display, client, wm_state); state && state->format == 32 && !state->items.empty()) {
      w.iconic = w.iconic || (state->items.front() & 0xFFFFFFFFu) == kIconicState;
    }
    if (auto on = cardinal(display, client, net_desktop)) w.cloaked = *on != kAllDesktops && *on != current_desktop;
    w.tool = holds_atom(display, client, type, {utility, toolbar, dock});
    w.title = title_of(display, client);
    w.width = attributes.width;
    w.height = attributes.height;
    if (auto pid = cardinal(display, client, pid_atom)) w.pid = static_cast<std::uint32_t>(*pid);
    // Gone meanwhile: every answer above may be empty. Each call waited for its reply, so its
    // error, if any, is in.
    if (x->failed_already()) continue;
    walk.windows.push_back(std::move(w));
  }
  return walk;
}

std::optional<Icon> X11Desktop::ask_icon(std::int64_t window, IconSize size, std::chrono::milliseconds) {
  // The server answers for the window's program, so a hung program costs no wait here.
  X11Display* x = display();
  if (!x || window <= 0) return std::nullopt;
  std::lock_guard lock(x->mutex());
  Display* display = x->get();
  auto property = read_property(display, static_cast<Window>(window), atom(display, "_NET_WM_ICON"), XA_CARDINAL);
  if (x->failed_already() || !property || property->format != 32) return std::nullopt;
  return read_net_wm_icon(property->items, size == IconSize::big ? IconPick::largest : IconPick::smallest);
}

std::optional<Icon> X11Desktop::class_icon(std::int64_t) { return std::nullopt; }

std::map<std::uint32_t, std::string> X11Desktop::process_names(const std::set<std::uint32_t>& pids) {
  return process_names_from_proc(pids);
}

}  // namespace quorin::desktop
