#include "src/games/watch.h"

#include <unistd.h>

#include <algorithm>
#include <set>
#include <unordered_map>

#include "records/encoding.h"
#include "src/games/data_url.h"
#include "src/games/process_identity.h"
#include "src/games/window_icon.h"

namespace quorin::games {

namespace {

constexpr char kFrameWindowClass[] = "ApplicationFrameWindow";

std::set<std::uint32_t> processes_with_windows(desktop::GameDesktop& desktop) {
  std::set<std::uint32_t> pids;
  for (const auto& window : desktop.game_windows().windows) {
    if (!eligible(window)) continue;
    if (const auto pid = window_process_id(desktop, window); pid != 0) pids.insert(pid);
  }
  return pids;
}

std::uint32_t foreground_process(desktop::GameDesktop& desktop) {
  const auto front = desktop.foreground();
  if (!front) return 0;
  for (const auto& window : desktop.game_windows().windows)
    if (window.handle == front->window) return window_process_id(desktop, window);
  return front->pid;
}

// pid → data URL of the first eligible window's icon, for the requested pids.
std::map<std::uint32_t, std::string> icons_for_processes(desktop::GameDesktop& desktop,
                                                         const std::set<std::uint32_t>& wanted) {
  std::map<std::uint32_t, std::string> icons;
  for (const auto& window : desktop.game_windows().windows) {
    if (icons.size() == wanted.size()) break;
    if (!eligible(window)) continue;
    const auto pid = window_process_id(desktop, window);
    if (!wanted.contains(pid) || icons.contains(pid)) continue;
    if (auto png = window_icon_png(desktop, window.handle)) icons.emplace(pid, png_data_url(*png));
  }
  return icons;
}

bool same_list(const std::vector<DetectedGame>& a, const std::vector<DetectedGame>& b) { return a == b; }

}  // namespace

void configure(WatchState& state, records::Config config) {
  std::lock_guard lock(state.mutex);
  state.enabled = config.enabled;
  state.watch = std::move(config.watch);
  ++state.generation;
  state.changed.notify_all();
}

std::string serialize(const std::vector<DetectedGame>& games) {
  std::string out;
  records::JsonWriter w(out);
  w.begin_array();
  for (const auto& game : games) {
    w.begin_object().key("exe").put(game.exe).key("name").put(game.name);
    if (game.icon) w.key("icon").put(*game.icon);
    w.end_object();
  }
  w.end_array();
  return out;
}

bool eligible(const desktop::GameWindow& window) { return window.visible && !window.owned; }

std::uint32_t window_process_id(desktop::GameDesktop& desktop, const desktop::GameWindow& window) {
  if (window.class_name != kFrameWindowClass) return window.pid;
  for (const auto pid : desktop.descendant_pids(window.handle))
    if (pid != 0 && pid != window.pid) return pid;
  return window.pid;
}

std::vector<MatchedGame> scan_watched_games(desktop::GameDesktop& desktop, const std::vector<records::Watch>& watch,
                                            const std::vector<std::string>& previous_exes) {
  std::unordered_map<std::string, std::size_t> by_exe;
  for (std::size_t i = 0; i < watch.size(); ++i) by_exe[watch[i].exe] = i;  // the later entry wins
  std::vector<MatchedGame> candidates;
  for (const auto& process : desktop.processes().value_or(std::vector<desktop::ProcessEntry>{})) {
    if (process.name.empty()) continue;
    if (auto found = by_exe.find(lower_case(process.name)); found != by_exe.end())
      candidates.push_back({found->second, process.pid});
  }
  if (candidates.empty()) return {};
  const auto with_windows = processes_with_windows(desktop);
  const std::uint32_t front = foreground_process(desktop);
  std::vector<MatchedGame> result;
  for (const auto& candidate : candidates) {
    if (!with_windows.contains(candidate.pid)) continue;
    auto same = std::ranges::find_if(result, [&](const MatchedGame& m) { return m.index == candidate.index; });
    if (same == result.end()) {
      result.push_back(candidate);
    } else if (front != 0 && candidate.pid == front) {
      same->pid = candidate.pid;
    }
  }
  auto position = [&](const MatchedGame& m) {
    auto at = std::ranges::find(previous_exes, watch[m.index].exe);
    return at == previous_exes.end() ? previous_exes.size() : static_cast<std::size_t>(at - previous_exes.begin());
  };
  std::ranges::stable_sort(result, [&](const MatchedGame& a, const MatchedGame& b) {
    const bool a_front = front != 0 && a.pid == front;
    const bool b_front = front != 0 && b.pid == front;
    if (a_front != b_front) return a_front;
    if (position(a) != position(b)) return position(a) < position(b);
    return a.index < b.index;
  });
  if (result.size() > kMostDetected) result.resize(kMostDetected);
  return result;
}

bool WatchCycle::needs_icon_lookup(const std::string& exe, bool changed, Instant now) {
  auto shown = std::ranges::find_if(previous_, [&](const DetectedGame& g) { return g.exe == exe; });
  if (shown != previous_.end() && shown->icon) {
    attempts_.erase(exe);
    return false;
  }
  if (changed) return true;
  auto& attempt = attempts_[exe];
  if (attempt.attempts > kFreeIconTries && now - attempt.last < kIconRetry) return false;
  attempt.attempts = attempt.attempts == 255 ? 255 : attempt.attempts + 1;
  attempt.last = now;
  return true;
}

void WatchCycle::run(bool enabled, const std::vector<records::Watch>& watch, std::uint64_t generation, Instant now) {
  const bool changed = generation != last_generation_;
  last_generation_ = generation;
  std::vector<DetectedGame> next;
  if (enabled && !watch.empty()) {
    std::vector<std::string> previous_exes;
    for (const auto& game : previous_) previous_exes.push_back(game.exe);
    const auto matches = scan_watched_games(desktop_, watch, previous_exes);
    std::set<std::uint32_t> lookups;
    for (const auto& match : matches)
      if (needs_icon_lookup(watch[match.index].exe, changed, now)) lookups.insert(match.pid);
    const auto fresh =
        lookups.empty() ? std::map<std::uint32_t, std::string>{} : icons_for_processes(desktop_, lookups);
    for (const auto& match : matches) {
      DetectedGame game{watch[match.index].exe, watch[match.index].name, std::nullopt};
      if (auto icon = fresh.find(match.pid); icon != fresh.end()) {
        game.icon = icon->second;
      } else if (auto shown = std::ranges::find_if(previous_, [&](const DetectedGame& g) { return g.exe == game.exe; });
                 shown != previous_.end()) {
        game.icon = shown->icon;
      }
      next.push_back(std::move(game));
    }
    if (!changed && same_list(next, previous_)) return;
  } else if (!changed && previous_.empty()) {
    return;
  }
  previous_ = std::move(next);
  emit_(previous_);
}

void watch_thread_main(WatchState& state, WatchCycle& cycle, const std::function<Instant()>& clock) {
  while (true) {
    bool enabled = false;
    std::vector<records::Watch> watch;
    std::uint64_t generation = 0;
    {
      std::unique_lock lock(state.mutex);
      if (state.generation == cycle.last_generation()) state.changed.wait_for(lock, kCyclePeriod);
      enabled = state.enabled;
      watch = state.watch;
      generation = state.generation;
    }
    cycle.run(enabled, watch, generation, clock());
  }
}

}  // namespace quorin::games
