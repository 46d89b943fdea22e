#pragma once
// The one-slot inbox between the main page's `overlay_push` and the overlay host: the newest
// snapshot not yet taken, the current session's meta, the last 8 retired sessions, and whether
// the host has shut down. A burst of snapshots replaces the slot and wakes the host once.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "records/overlay.h"

namespace quorin::overlay_host {

using Clock = std::function<Instant()>;

inline constexpr std::size_t kRetiredSessions = 8;
inline constexpr char kOverlayUnavailable[] = "overlay-unavailable";
inline constexpr char kInvalidSnapshot[] = "invalid-overlay-snapshot";

struct SessionMeta {
  records::OverlaySession session{};
  std::uint64_t seq = 0;
  Instant received{};
};

struct Inbox {
  std::mutex mutex;
  std::deque<records::OverlaySession> retired;  // oldest first
  std::optional<records::Push> pending;
  std::optional<SessionMeta> meta;
  bool closed = false;
  Clock clock = [] { return std::chrono::steady_clock::now(); };  // fixed at creation
};

// Whether a snapshot keeps every bound of the protocol (sizes in bytes of UTF-8).
bool snapshot_in_bounds(const records::Push& push);

// Every entry lower-cased with the full Unicode mapping.
std::set<std::string> lower_cased(const std::set<std::string>& watch);

struct Intake {
  bool accepted = false;  // the command's answer: false for a closed inbox or a retired session
  bool wake = false;      // the slot was empty: the host needs a wake-up
};

// Puts a checked snapshot into the slot, received at `now`. Locks the inbox.
Intake take_in(Inbox& inbox, records::Push push, Instant now);

// The current session becomes retired (the oldest of 8 falls out) and the slot is emptied.
// Call with the inbox locked.
void retire_current(Inbox& inbox);

}  // namespace quorin::overlay_host
