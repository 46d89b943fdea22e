#pragma once
// The once-per-process apartment pin that capture threads ask for before they use the system's
// objects. Linux has no COM apartments: the first call only marks it done; later calls do nothing.
namespace quorin::screen_capture::com {

void pin_mta();
bool mta_pinned();

}  // namespace quorin::screen_capture::com
