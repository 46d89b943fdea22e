#pragma once
// The page-silence watch of one screen capture or screen sound request: every 200 ms it asks the gate whether the
// page has been silent for 6 s; if so the request is ended, its worker released and
// "native-screen-page-ended" emitted once. It ends as soon as another request or a stop moves on.
#include <cstdint>
#include <functional>
#include <memory>

#include "src/screen_capture/states.h"

namespace quorin::screen_capture {

inline constexpr auto kWatchStep = std::chrono::milliseconds(200);
inline constexpr auto kPageSilentFor = std::chrono::seconds(6);

// Starts the watch on a detached thread; `page_ended` emits the event.
void start_page_watch(std::weak_ptr<ScreenSlot> slot, std::uint64_t generation, std::function<void()> page_ended);
// The same for the screen sound.
void start_page_watch(std::weak_ptr<SoundSlot> slot, std::uint64_t generation, std::function<void()> page_ended);

}  // namespace quorin::screen_capture
