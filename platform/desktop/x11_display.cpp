#include "platform/desktop/x11_display.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

namespace quorin::desktop {

namespace {

std::mutex errors_mutex;
// Never destroyed: displays held by other statics close after this file's statics would be gone.
std::map<Display*, bool>& error_marks() {
  static auto* marks = new std::map<Display*, bool>();
  return *marks;
}

int mark_error(Display* display, XErrorEvent*) {
  std::lock_guard lock(errors_mutex);
  error_marks()[display] = true;
  return 0;
}

}  // namespace

std::shared_ptr<X11Display> X11Display::open() {
  static const bool threads = XInitThreads() != 0;
  (void)threads;
  // A server busy with a burst of new connections refuses some for a moment: a few tries.
  Display* display = XOpenDisplay(nullptr);
  for (int attempt = 1; display == nullptr && attempt < 5 && std::getenv("DISPLAY") != nullptr; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    display = XOpenDisplay(nullptr);
  }
  if (display == nullptr) return nullptr;
  XSetErrorHandler(mark_error);
  std::lock_guard lock(errors_mutex);
  error_marks()[display] = false;
  return std::shared_ptr<X11Display>(new X11Display(display));
}

X11Display::~X11Display() {
  {
    std::lock_guard lock(errors_mutex);
    error_marks().erase(display_);
  }
  XCloseDisplay(display_);
}

bool X11Display::failed_since() {
  XSync(display_, False);
  return failed_already();
}

bool X11Display::failed_already() {
  std::lock_guard lock(errors_mutex);
  bool& mark = error_marks()[display_];
  const bool failed = mark;
  mark = false;
  return failed;
}

}  // namespace quorin::desktop
