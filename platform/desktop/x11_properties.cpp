#include "platform/desktop/x11_properties.h"

#include <X11/Xatom.h>

#include "base/utf8.h"

namespace quorin::desktop::x11 {

namespace {

// The most 32-bit items read of one property: room for a full set of icon sizes up to 256.
constexpr long kMostItems = 1L << 20;

}  // namespace

std::optional<Property> read_property(Display* display, Window window, Atom name, Atom wanted) {
  Property out;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int got = XGetWindowProperty(display, window, name, 0, kMostItems, False, wanted, &out.type, &out.format,
                                     &count, &after, &data);
  if (got != Success || data == nullptr || out.type == None) {
    if (data != nullptr) XFree(data);
    return std::nullopt;
  }
  if (out.format == 32) {
    auto* values = reinterpret_cast<unsigned long*>(data);
    out.items.assign(values, values + count);
  } else if (out.format == 8) {
    out.bytes.assign(reinterpret_cast<char*>(data), count);
  }
  XFree(data);
  return out;
}

std::optional<unsigned long> cardinal(Display* display, Window window, Atom name) {
  auto property = read_property(display, window, name);
  if (!property || property->format != 32 || property->items.empty()) return std::nullopt;
  return property->items.front() & 0xFFFFFFFFu;
}

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

Window client_of(Display* display, Window top) {
  const Atom wm_state = atom(display, "WM_STATE");
  if (read_property(display, top, wm_state)) return top;
  Window root = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  Window client = top;
  if (XQueryTree(display, top, &root, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count; ++i) {
      if (read_property(display, children[i], wm_state)) {
        client = children[i];
        break;
      }
    }
  }
  if (children != nullptr) XFree(children);
  return client;
}

std::optional<std::vector<Window>> top_levels(Display* display) {
  Window root_back = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root_back, &parent, &children, &count) == 0) return std::nullopt;
  // XQueryTree lists bottom to top.
  std::vector<Window> tops(children, children + count);
  if (children != nullptr) XFree(children);
  return std::vector<Window>(tops.rbegin(), tops.rend());
}

std::string title_of(Display* display, Window window) {
  auto name = read_property(display, window, atom(display, "_NET_WM_NAME"));
  if (!name || name->format != 8) name = read_property(display, window, XA_WM_NAME);
  if (!name || name->format != 8) return {};
  return utf8::lossy(name->bytes);
}

}  // namespace quorin::desktop::x11
