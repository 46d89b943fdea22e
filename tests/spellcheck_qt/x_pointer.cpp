#include "tests/spellcheck_qt/x_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace quorin::testing {

namespace {
Display* as_display(void* display) { return static_cast<Display*>(display); }
}  // namespace

XPointer::XPointer() : display_(XOpenDisplay(nullptr)) {}

XPointer::~XPointer() {
  if (display_) XCloseDisplay(as_display(display_));
}

void XPointer::move_to(int x, int y) {
  XTestFakeMotionEvent(as_display(display_), -1, x, y, 0);
  XFlush(as_display(display_));
}

void XPointer::click(int button) {
  XTestFakeButtonEvent(as_display(display_), static_cast<unsigned>(button), True, 0);
  XTestFakeButtonEvent(as_display(display_), static_cast<unsigned>(button), False, 0);
  XFlush(as_display(display_));
}

}  // namespace quorin::testing
