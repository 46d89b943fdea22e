#pragma once
// One X connection of ours, with the protocol errors of its requests caught instead of ending the
// process (Xlib's default), so a window that vanished between two calls is only a failed call.
// The errors come through the process's one handler (platform/shell/x11_errors.h), by request.
#include <X11/Xlib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace quorin::desktop {

class X11Display {
 public:
  // None when no X display can be opened (DISPLAY unset or refused).
  static std::shared_ptr<X11Display> open();
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  Display* get() const { return display_; }
  std::mutex& mutex() { return mutex_; }

  // Syncs and answers whether any request since the last call failed.
  bool failed_since();
  // The same without the sync, for calls that waited for their reply (their errors are in).
  bool failed_already();

 private:
  explicit X11Display(Display* display) : display_(display), checked_from_(NextRequest(display)) {}
  Display* display_;
  std::atomic<unsigned long> checked_from_;  // the first request the next check asks about
  std::mutex mutex_;
};

}  // namespace quorin::desktop
