#pragma once
// The page-silence watch of one screen capture or screen sound request: every 200 ms it asks the gate whether the
// page has been silent for 6 s; if so the request is ended, its worker released and
// "native-screen-page-ended" emitted once. It ends as soon as another request or a stop moves on.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/capture/clock.h"
#include "src/screen_capture/states.h"

namespace quorin::screen_capture {

inline constexpr auto kWatchStep = std::chrono::milliseconds(200);
inline constexpr auto kPageSilentFor = std::chrono::seconds(6);

// Told how long the page had been silent when its request ended; emits the event.
using PageEnded = std::function<void(capture::clock::Duration silent)>;

// Starts the watch on a detached thread.
void start_page_watch(std::weak_ptr<ScreenSlot> slot, std::uint64_t generation, PageEnded page_ended);
// The same for the screen sound.
void start_page_watch(std::weak_ptr<SoundSlot> slot, std::uint64_t generation, PageEnded page_ended);

}  // namespace quorin::screen_capture
