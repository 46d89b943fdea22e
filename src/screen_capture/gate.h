#pragma once
// The request gate's operations; each holds the gate's mutex for its whole (short) duration.
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "src/screen_capture/states.h"

namespace quorin::screen_capture {

inline constexpr char kStartCancelled[] = "запуск захвата отменён";

namespace capture_slot {

// A start: refused for a cancelled id; else the new generation, with the id as the current one.
std::expected<std::uint64_t, std::string> begin_request(CaptureRequestGate& gate, const std::optional<std::string>& id);
// A stop: an id is remembered as cancelled in any case; it takes effect for the current id or none.
std::pair<bool, std::uint64_t> stop_request(CaptureRequestGate& gate, const std::optional<std::string>& id);
// Main-page load or close: every earlier start becomes stale.
std::uint64_t cancel_current(CaptureRequestGate& gate);
// How long since the page was last heard for the current request.
capture::clock::Duration silent_for(CaptureRequestGate& gate);
// The page-silence watch: ends the request when its generation is current and the page has been
// silent for `max_age`.
std::pair<bool, std::uint64_t> expire_request(CaptureRequestGate& gate, std::uint64_t generation,
                                              capture::clock::Duration max_age);
std::uint64_t current_generation(CaptureRequestGate& gate);
// An acknowledgement of the page for the current request (or for any, without an id): true when it
// counted, and then the page's time stamp is refreshed.
bool refresh(CaptureRequestGate& gate, const std::optional<std::string>& id);

// Under the gate's mutex.
void push_cancelled(CaptureRequestGate& gate, const std::string& id);

}  // namespace capture_slot
}  // namespace quorin::screen_capture
