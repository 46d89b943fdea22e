#pragma once
// The overlay host's memory (`OverlayHost`): the game it follows, the window's phase and pushes,
// and the held state of the last applied snapshot with each card's deadline. Lock order:
// `OverlayHost` before `Inbox`.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/overlay.h"
#include "src/games/process_identity.h"
#include "src/overlay_host/inbox.h"

namespace quorin::overlay_host {

enum class WakeReason : std::uint8_t {
  foreground_changed = 0,
  re_evaluate = 1,
  poll_timer = 2,
  wake_timer = 3,
  new_snapshot = 4,
  page_loaded = 5,
  window_failed = 6,
  script_result = 7,
};

struct Wake {
  WakeReason reason = WakeReason::re_evaluate;
  std::uint64_t generation = 0;  // page loaded, window failed, script result
  bool ready = false;            // script result
  std::uint64_t revision = 0;    // script result
};

enum class WindowPhase : std::uint8_t { none, loading, loaded, ready, retired };
enum class PendingPush : std::uint8_t { none, invisible, visible };

struct GameIdentity {
  std::uint64_t started = 0;
  std::uint32_t pid = 0;
  std::int64_t window = 0;
  bool operator==(const GameIdentity&) const = default;
};

struct Placement {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // the client area on the screen
  std::int64_t monitor = 0;
  std::int32_t monitor_left = 0, monitor_top = 0, monitor_width = 0, monitor_height = 0;
  std::uint32_t dpi = 0;
  bool operator==(const Placement&) const = default;
};

struct Placed {
  GameIdentity game;
  Placement placement;
};

struct Candidate {
  games::ProcessIdentity process;
  std::int64_t window = 0;
};

// A snapshot counts as fresh this long after it was received.
inline constexpr std::chrono::seconds kFreshFor{14};

// A voice worth showing: someone in it, a self state, or a lost link.
bool voice_shows(const records::Voice& voice);

// The settings of a page load's empty snapshot, which is also where the host starts.
records::Settings empty_settings();

struct OverlayHost {
  std::mutex mutex;
  std::optional<GameIdentity> current_game;
  std::optional<Placed> target;
  std::optional<Placed> shown;
  PendingPush pending = PendingPush::none;
  std::optional<GameIdentity> pending_for;
  Instant push_deadline{};
  WindowPhase phase = WindowPhase::none;
  Instant creation_deadline{};
  std::uint64_t generation = 0;
  std::uint64_t revision = 0;
  bool change = false;
  bool page_visible = false;
  std::vector<records::Card> cards;  // in arrival order
  std::unordered_map<std::string, Instant> deadlines;
  records::Settings settings = empty_settings();
  std::optional<records::Voice> voice;
  std::optional<SessionMeta> meta;
  bool enabled = false;
  std::uint8_t count = 0;
  std::uint8_t attempts = 0;
  std::optional<Candidate> candidate;
  std::optional<std::int64_t> candidate_window;  // the foreground window the candidate was read for
  games::ProcessCache cache;
};

struct Applied {
  bool significant = false;
  bool reset = false;
};

// Merges a snapshot into the host's held state; `meta` is none for a page load's empty snapshot.
Applied apply_inbox(OverlayHost& host, const records::Push& push, const std::optional<SessionMeta>& meta, Instant now);

// Drops the cards whose deadline is not later than now; true when one was dropped.
bool drop_stale_entries(OverlayHost& host, Instant now);

// Whether the held state has something to show over a game.
bool has_content(const OverlayHost& host, Instant now);

}  // namespace quorin::overlay_host
