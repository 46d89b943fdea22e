#include "platform/desktop/simulation.h"

#include "base/utf8.h"

namespace quorin::desktop {

void Simulation::add_monitor(Monitor monitor) {
  std::lock_guard lock(mutex_);
  monitors_.push_back(monitor);
}

void Simulation::fail_monitors() {
  std::lock_guard lock(mutex_);
  monitors_fail_ = true;
}

void Simulation::add_window(TopWindow window) {
  std::lock_guard lock(mutex_);
  window.title = utf8::lossy(window.title);
  windows_.push_back(std::move(window));
}

void Simulation::set_icons(std::int64_t window, Icons icons) {
  std::lock_guard lock(mutex_);
  icons_[window] = std::move(icons);
}

void Simulation::hang(std::int64_t window) {
  std::lock_guard lock(mutex_);
  hung_[window] = true;
}

void Simulation::break_walk_after(std::size_t windows) {
  std::lock_guard lock(mutex_);
  walk_breaks_after_ = windows;
}

void Simulation::add_process(std::uint32_t pid, std::string name) {
  std::lock_guard lock(mutex_);
  processes_[pid] = std::move(name);
}

std::vector<std::pair<std::int64_t, IconSize>> Simulation::icon_requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::chrono::milliseconds Simulation::hung_wait() const {
  std::lock_guard lock(mutex_);
  return hung_wait_;
}

std::expected<std::vector<Monitor>, std::string> Simulation::monitors() {
  std::lock_guard lock(mutex_);
  if (monitors_fail_) return std::unexpected("перебор мониторов отказал");
  return monitors_;
}

WindowWalk Simulation::windows() {
  std::lock_guard lock(mutex_);
  WindowWalk walk;
  walk.windows = windows_;
  if (walk_breaks_after_ && *walk_breaks_after_ < walk.windows.size()) {
    walk.windows.resize(*walk_breaks_after_);
    walk.failed = true;
  }
  return walk;
}

std::optional<Icon> Simulation::ask_icon(std::int64_t window, IconSize size, std::chrono::milliseconds limit) {
  std::lock_guard lock(mutex_);
  requests_.emplace_back(window, size);
  if (hung_[window]) {
    hung_wait_ += limit;
    return std::nullopt;
  }
  auto found = icons_.find(window);
  if (found == icons_.end()) return std::nullopt;
  return size == IconSize::big ? found->second.big : found->second.small;
}

std::optional<Icon> Simulation::class_icon(std::int64_t window) {
  std::lock_guard lock(mutex_);
  auto found = icons_.find(window);
  return found == icons_.end() ? std::nullopt : found->second.of_class;
}

std::map<std::uint32_t, std::string> Simulation::process_names(const std::set<std::uint32_t>& pids) {
  std::lock_guard lock(mutex_);
  std::map<std::uint32_t, std::string> out;
  for (auto pid : pids) {
    if (auto found = processes_.find(pid); found != processes_.end()) out.insert(*found);
  }
  return out;
}

}  // namespace quorin::desktop
