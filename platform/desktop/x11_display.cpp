#include "platform/desktop/x11_display.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/shell/x11_errors.h"

namespace quorin::desktop {

std::shared_ptr<X11Display> X11Display::open() {
  // A server busy with a burst of new connections refuses some for a moment: a few tries.
  Display* display = shell::x11_errors::open(nullptr);
  for (int attempt = 1; display == nullptr && attempt < 5 && std::getenv("DISPLAY") != nullptr; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    display = shell::x11_errors::open(nullptr);
  }
  if (display == nullptr) return nullptr;
  return std::shared_ptr<X11Display>(new X11Display(display));
}

X11Display::~X11Display() { shell::x11_errors::close(display_); }

bool X11Display::failed_since() {
  XSync(display_, False);
  return failed_already();
}

bool X11Display::failed_already() {
  return shell::x11_errors::failed_from(display_, checked_from_.exchange(NextRequest(display_)));
}

}  // namespace quorin::desktop
