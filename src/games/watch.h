#pragma once
// The game watch: which of the page's watched games run with a visible window, at most three, the
// one in front first, each with its window's icon when one can be had (looked up under a back-off:
// six tries, then once every 300 s). One cycle at the latest every 20 s and at once after a new
// configuration; the list goes to the main window as "game-detected" when it changed, and always
// after a configuration.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/game_desktop.h"
#include "records/page_events.h"

namespace quorin::games {

inline constexpr std::size_t kMostDetected = 3;
inline constexpr auto kCyclePeriod = std::chrono::seconds(20);
inline constexpr auto kIconRetry = std::chrono::seconds(300);
inline constexpr std::uint8_t kFreeIconTries = 5;

struct WatchState {
  std::mutex mutex;
  std::condition_variable changed;
  bool enabled = false;
  std::vector<records::Watch> watch;
  std::uint64_t generation = 0;
};

// Takes a configuration: replaces it, moves the generation on and wakes the watch.
void configure(WatchState& state, records::Config config);

struct DetectedGame {
  std::string exe;
  std::string name;
  std::optional<std::string> icon;  // a PNG data URL; left out of the written form when none
  bool operator==(const DetectedGame&) const = default;
};
std::string serialize(const std::vector<DetectedGame>& games);

struct MatchedGame {
  std::size_t index = 0;  // into the watch list
  std::uint32_t pid = 0;
};

// The process a window stands for: a packaged application's frame window stands for the
// application inside it, not the frame host.
std::uint32_t window_process_id(desktop::GameDesktop& desktop, const desktop::GameWindow& window);
bool eligible(const desktop::GameWindow& window);

// The watched games that run with an eligible window, ordered (front first, then as shown before,
// then in watch order) and cut to three.
std::vector<MatchedGame> scan_watched_games(desktop::GameDesktop& desktop, const std::vector<records::Watch>& watch,
                                            const std::vector<std::string>& previous_exes);

using Instant = std::chrono::steady_clock::time_point;

struct IconAttempt {
  std::uint8_t attempts = 0;
  Instant last{};
};

// The watch thread's own memory between cycles.
class WatchCycle {
 public:
  using Emit = std::function<void(const std::vector<DetectedGame>&)>;
  WatchCycle(desktop::GameDesktop& desktop, Emit emit) : desktop_(desktop), emit_(std::move(emit)) {}

  // One cycle over a copy of the state taken at `now`.
  void run(bool enabled, const std::vector<records::Watch>& watch, std::uint64_t generation, Instant now);

  std::uint64_t last_generation() const { return last_generation_; }
  const std::map<std::string, IconAttempt>& icon_attempts() const { return attempts_; }

 private:
  bool needs_icon_lookup(const std::string& exe, bool changed, Instant now);

  desktop::GameDesktop& desktop_;
  Emit emit_;
  std::uint64_t last_generation_ = std::numeric_limits<std::uint64_t>::max();
  std::vector<DetectedGame> previous_;
  std::map<std::string, IconAttempt> attempts_;
};

// The watch thread's body: waits (at most 20 s, or until a new configuration), then runs a cycle.
void watch_thread_main(WatchState& state, WatchCycle& cycle, const std::function<Instant()>& clock);

}  // namespace quorin::games
