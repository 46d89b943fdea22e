#include "src/app/idle_source.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <mutex>

namespace quorin::idle_watch {

namespace {

// One connection for the process's life, opened at first use (the watch thread's only).
Display* display() {
  static Display* opened = XOpenDisplay(nullptr);
  return opened;
}

}  // namespace

std::uint64_t system_idle_seconds() {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  Display* connection = display();
  if (!connection) return 0;
  int event_base = 0;
  int error_base = 0;
  if (!XScreenSaverQueryExtension(connection, &event_base, &error_base)) return 0;
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (!info) return 0;
  std::uint64_t seconds = 0;
  if (XScreenSaverQueryInfo(connection, DefaultRootWindow(connection), info)) seconds = info->idle / 1000;
  XFree(info);
  return seconds;
}

}  // namespace quorin::idle_watch
