#include "platform/desktop/process_tree.h"

#include <dirent.h>

#include <charconv>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <unordered_set>

namespace quorin::desktop {

namespace {

// Field 4 of /proc/<pid>/stat, after the parenthesised command name (which may hold spaces).
std::optional<std::uint32_t> parent_of(std::uint32_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  const auto close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(line.substr(close + 1));
  std::string state;
  std::uint32_t parent = 0;
  if (!(rest >> state >> parent)) return std::nullopt;
  return parent;
}

bool both_run(const Process& a, const Process& b) { return !a.ended() && !b.ended(); }

}  // namespace

std::expected<ParentMap, std::string> read_parent_map() {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return std::unexpected(kTreeUnavailable);
  ParentMap parents;
  while (const dirent* entry = ::readdir(proc)) {
    std::uint32_t pid = 0;
    const std::string_view name(entry->d_name);
    auto [end, failure] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (failure != std::errc() || end != name.data() + name.size()) continue;
    // A process that ended since the listing is simply not in the map.
    if (auto parent = parent_of(pid)) parents.emplace(pid, *parent);
  }
  ::closedir(proc);
  if (parents.empty()) return std::unexpected(kTreeEmpty);
  return parents;
}

bool is_same_or_descendant(const Process& process, const Process& ancestor, const ParentMap& parents) {
  std::unordered_set<std::uint32_t> visited;
  std::uint32_t current = process.pid();
  std::uint64_t current_start = process.start_ticks();
  std::shared_ptr<Process> held;  // the open parent the walk stands on
  for (;;) {
    if (!visited.insert(current).second) return false;
    if (current == ancestor.pid()) return current_start >= ancestor.start_ticks() && both_run(ancestor, process);
    const auto parent = parents.find(current);
    if (parent == parents.end()) return false;
    if (parent->second == ancestor.pid()) {
      return current_start >= ancestor.start_ticks() && both_run(ancestor, process);
    }
    auto opened = probe_process(parent->second);
    if (!opened) return false;
    if ((*opened)->start_ticks() > current_start) return false;
    held = std::move(*opened);
    current = held->pid();
    current_start = held->start_ticks();
  }
}

}  // namespace quorin::desktop
