#include "platform/desktop/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace quorin::desktop {

X11Display* X11Windows::display() {
  std::call_once(opened_, [this] { display_ = X11Display::open(); });
  return display_.get();
}

bool X11Windows::exists(std::int64_t window) {
  X11Display* x = display();
  if (!x || window <= 0) return false;
  std::lock_guard lock(x->mutex());
  XWindowAttributes attributes;
  const Status got = XGetWindowAttributes(x->get(), static_cast<Window>(window), &attributes);
  return !x->failed_since() && got != 0;
}

std::optional<std::uint32_t> X11Windows::owner(std::int64_t window) {
  X11Display* x = display();
  if (!x || window <= 0) return std::nullopt;
  std::lock_guard lock(x->mutex());
  Display* display = x->get();
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int got = XGetWindowProperty(display, static_cast<Window>(window), pid_atom, 0, 1, False, XA_CARDINAL, &type,
                                     &format, &items, &after, &data);
  const bool failed = x->failed_since();
  std::optional<std::uint32_t> pid;
  if (!failed && got == Success && data != nullptr && type == XA_CARDINAL && format == 32 && items == 1) {
    pid = static_cast<std::uint32_t>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return pid;
}

}  // namespace quorin::desktop
