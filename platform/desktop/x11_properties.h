#pragma once
// Reading X window properties and the client a window manager's frame holds, shared by the
// picker's and the game watch's views of the X desktop.
#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace quorin::desktop::x11 {

// One property's items; Xlib's buffer freed on every path.
struct Property {
  Atom type = None;
  int format = 0;
  std::vector<unsigned long> items;  // format 32
  std::string bytes;                 // format 8
};

std::optional<Property> read_property(Display* display, Window window, Atom name, Atom wanted = AnyPropertyType);
std::optional<unsigned long> cardinal(Display* display, Window window, Atom name);
Atom atom(Display* display, const char* name);
// The client a frame holds: the window itself when it carries WM_STATE, else a child that does.
Window client_of(Display* display, Window top);
// The root's children front to back; none when the tree cannot be read.
std::optional<std::vector<Window>> top_levels(Display* display);
// _NET_WM_NAME, else WM_NAME, as UTF-8 with ill-formed bytes replaced.
std::string title_of(Display* display, Window window);

}  // namespace quorin::desktop::x11
