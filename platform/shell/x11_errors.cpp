#include "platform/shell/x11_errors.h"

#include <map>
#include <mutex>

namespace quorin::shell::x11_errors {

namespace {

struct Connections {
  std::mutex mutex;
  // Per connection of ours, one past the serial of its newest failed request (0: none failed).
  std::map<Display*, unsigned long> past_failed;
};

// Never destroyed: connections held by other statics close after this file's statics would be gone.
Connections& connections() {
  static auto* all = new Connections();
  return *all;
}

// Runs on the thread that read the error, inside Xlib; an error of a connection not ours is dropped
// rather than ending the process as Xlib's default would.
int keep_error(Display* display, XErrorEvent* error) {
  Connections& all = connections();
  std::lock_guard lock(all.mutex);
  auto found = all.past_failed.find(display);
  if (found != all.past_failed.end() && error->serial + 1 > found->second) found->second = error->serial + 1;
  return 0;
}

void set_up_once() {
  static const bool ready = [] {
    (void)XInitThreads();
    XSetErrorHandler(keep_error);
    return true;
  }();
  (void)ready;
}

}  // namespace

Display* open(const char* name) {
  set_up_once();
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return nullptr;
  Connections& all = connections();
  std::lock_guard lock(all.mutex);
  all.past_failed[display] = 0;
  return display;
}

void close(Display* display) {
  {
    Connections& all = connections();
    std::lock_guard lock(all.mutex);
    all.past_failed.erase(display);
  }
  XCloseDisplay(display);
}

bool failed_from(Display* display, unsigned long first) {
  Connections& all = connections();
  std::lock_guard lock(all.mutex);
  auto found = all.past_failed.find(display);
  return found != all.past_failed.end() && found->second > first;
}

}  // namespace quorin::shell::x11_errors
