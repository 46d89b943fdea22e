#include "platform/desktop/game_simulation.h"

#include <algorithm>

namespace quorin::desktop {

void GameSimulation::add_monitor_area(MonitorArea monitor) {
  std::lock_guard lock(mutex_);
  monitors_.push_back(monitor);
}

void GameSimulation::add_process(std::uint32_t pid, std::string name, std::uint64_t started) {
  std::lock_guard lock(mutex_);
  processes_[pid] = {std::move(name), started};
}

void GameSimulation::end_process(std::uint32_t pid) {
  std::lock_guard lock(mutex_);
  processes_.erase(pid);
  std::erase_if(windows_, [&](const Placed& p) { return p.window.pid == pid; });
}

void GameSimulation::fail_processes(bool failing) {
  std::lock_guard lock(mutex_);
  processes_fail_ = failing;
}

void GameSimulation::add_window(Placed window) {
  std::lock_guard lock(mutex_);
  windows_.insert(windows_.begin(), std::move(window));
}

void GameSimulation::remove_window(std::int64_t window) {
  {
    std::lock_guard lock(mutex_);
    std::erase_if(windows_, [&](const Placed& p) { return p.window.handle == window; });
    if (foreground_ != window) return;
    foreground_ = 0;
  }
  notify(DesktopChange::foreground);
}

void GameSimulation::set_foreground(std::int64_t window) {
  {
    std::lock_guard lock(mutex_);
    foreground_ = window;
    auto at = std::ranges::find_if(windows_, [&](const Placed& p) { return p.window.handle == window; });
    if (at != windows_.end()) std::rotate(windows_.begin(), at, at + 1);
  }
  notify(DesktopChange::foreground);
}

void GameSimulation::set_client(std::int64_t window, std::optional<Rect> client) {
  std::lock_guard lock(mutex_);
  for (auto& p : windows_)
    if (p.window.handle == window) p.client = client;
}

void GameSimulation::set_exclusive_fullscreen(bool exclusive) {
  std::lock_guard lock(mutex_);
  exclusive_ = exclusive;
}

void GameSimulation::set_shell_pid(std::uint32_t pid) {
  std::lock_guard lock(mutex_);
  shell_pid_ = pid;
}

void GameSimulation::change_display() { notify(DesktopChange::display); }

void GameSimulation::notify(DesktopChange change) {
  std::function<void(DesktopChange)> watcher;
  {
    std::lock_guard lock(mutex_);
    watcher = watcher_;
  }
  if (watcher) watcher(change);
}

const GameSimulation::Placed* GameSimulation::find(std::int64_t window) const {
  auto at = std::ranges::find_if(windows_, [&](const Placed& p) { return p.window.handle == window; });
  return at == windows_.end() ? nullptr : &*at;
}

std::map<std::uint32_t, std::string> GameSimulation::process_names(const std::set<std::uint32_t>& pids) {
  std::lock_guard lock(mutex_);
  std::map<std::uint32_t, std::string> out;
  for (auto pid : pids)
    if (auto found = processes_.find(pid); found != processes_.end()) out.emplace(pid, found->second.name);
  return out;
}

std::optional<std::vector<ProcessEntry>> GameSimulation::processes() {
  std::lock_guard lock(mutex_);
  if (processes_fail_) return std::nullopt;
  std::vector<ProcessEntry> out;
  for (const auto& [pid, running] : processes_) out.push_back({pid, running.name});
  return out;
}

std::optional<std::string> GameSimulation::image_name(std::uint32_t pid) {
  std::lock_guard lock(mutex_);
  auto found = processes_.find(pid);
  if (found == processes_.end()) return std::nullopt;
  return found->second.name;
}

std::optional<std::uint64_t> GameSimulation::started(std::uint32_t pid) {
  std::lock_guard lock(mutex_);
  auto found = processes_.find(pid);
  if (found == processes_.end()) return std::nullopt;
  return found->second.started;
}

GameWindowWalk GameSimulation::game_windows() {
  std::lock_guard lock(mutex_);
  GameWindowWalk walk;
  for (const auto& p : windows_) walk.windows.push_back(p.window);
  return walk;
}

std::vector<std::uint32_t> GameSimulation::descendant_pids(std::int64_t window) {
  std::lock_guard lock(mutex_);
  const Placed* found = find(window);
  return found ? found->descendants : std::vector<std::uint32_t>{};
}

std::uint32_t GameSimulation::window_pid(std::int64_t window) {
  std::lock_guard lock(mutex_);
  const Placed* found = find(window);
  return found ? found->window.pid : 0;
}

std::optional<Foreground> GameSimulation::foreground() {
  std::lock_guard lock(mutex_);
  if (foreground_ == 0) return std::nullopt;
  const Placed* found = find(foreground_);
  return Foreground{foreground_, found ? found->window.pid : 0};
}

std::optional<Rect> GameSimulation::client_area(std::int64_t window) {
  std::lock_guard lock(mutex_);
  const Placed* found = find(window);
  return found ? found->client : std::nullopt;
}

std::optional<MonitorArea> GameSimulation::monitor_of(std::int64_t window) {
  std::lock_guard lock(mutex_);
  const Placed* found = find(window);
  if (!found) return std::nullopt;
  for (const auto& monitor : monitors_)
    if (monitor.handle == found->monitor) return monitor;
  return std::nullopt;
}

std::optional<std::uint32_t> GameSimulation::dpi_of(std::int64_t window) {
  std::lock_guard lock(mutex_);
  const Placed* found = find(window);
  if (!found) return std::nullopt;
  return found->dpi;
}

bool GameSimulation::exclusive_fullscreen() {
  std::lock_guard lock(mutex_);
  return exclusive_;
}

std::uint32_t GameSimulation::shell_pid() {
  std::lock_guard lock(mutex_);
  return shell_pid_;
}

void GameSimulation::watch(std::function<void(DesktopChange)> notice) {
  std::lock_guard lock(mutex_);
  watcher_ = std::move(notice);
}

}  // namespace quorin::desktop
