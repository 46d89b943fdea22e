#pragma once
// The process's one Xlib error handler. Xlib keeps a single handler for every connection of the
// process, so ours is installed once, before the first connection, and never swapped: each error
// is kept with the connection and the request (its serial) it belongs to, and a caller asks only
// about its own requests on its own connection.
#include <X11/Xlib.h>

namespace quorin::shell::x11_errors {

// XOpenDisplay (none: $DISPLAY) once Xlib's threads and the handler are set up; null when refused.
Display* open(const char* name);
// Forgets the connection's errors and closes it.
void close(Display* display);
// Whether a request of `display` numbered `first` or later has failed. The caller syncs first
// (or waited for the replies), so the errors of those requests are in.
bool failed_from(Display* display, unsigned long first);

}  // namespace quorin::shell::x11_errors
