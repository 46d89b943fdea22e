#pragma once
// How long the whole system has been without user input, in whole seconds.
#include <cstdint>

namespace quorin::idle_watch {

// From the X screensaver extension of the display in $DISPLAY; 0 when there is no display or the
// extension does not answer (as for a failing system query).
std::uint64_t system_idle_seconds();

}  // namespace quorin::idle_watch
