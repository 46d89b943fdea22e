#include "src/toasts/registry.h"

#include <algorithm>

#include "src/toasts/launch.h"
#include "src/toasts/record.h"

namespace quorin::toasts {

namespace {

void erase_entry_of(Registry& registry, const Handlers& handlers) {
  auto entry = registry.entries.find(handlers.tag);
  if (entry != registry.entries.end() && entry->second.generation == handlers.generation) {
    registry.entries.erase(entry);
  }
}

// The notice is gone from the service: its id names nothing any more.
void forget_notice(Registry& registry, std::uint32_t id) {
  auto found = registry.handlers.find(id);
  if (found == registry.handlers.end()) return;
  auto tagged = registry.ids.find(found->second.tag);
  if (tagged != registry.ids.end() && tagged->second == id) registry.ids.erase(tagged);
  registry.handlers.erase(found);
}

}  // namespace

std::optional<std::string> oldest_entry(const std::map<std::string, Entry>& entries) {
  const std::pair<const std::string, Entry>* oldest = nullptr;
  for (const auto& entry : entries) {
    if (!oldest || entry.second.generation < oldest->second.generation) oldest = &entry;
  }
  if (!oldest) return std::nullopt;
  return oldest->first;
}

void record_shown(Registry& registry, const std::string& tag, std::uint32_t id, std::uint64_t generation,
                  std::string launch) {
  std::lock_guard lock(registry.mutex);
  if (auto before = registry.ids.find(tag); before != registry.ids.end() && before->second != id) {
    registry.handlers.erase(before->second);
  }
  // A service may give a new notice the id of one it closed unseen.
  if (auto reused = registry.handlers.find(id); reused != registry.handlers.end() && reused->second.tag != tag) {
    forget_notice(registry, id);
  }
  registry.handlers[id] = {tag, generation, std::move(launch)};
  registry.ids[tag] = id;
  registry.entries[tag] = {generation, id};
  while (registry.entries.size() > registry_limit) registry.entries.erase(*oldest_entry(registry.entries));
  while (registry.handlers.size() > notice_limit) {
    auto oldest =
        std::ranges::min_element(registry.handlers, {}, [](const auto& shown) { return shown.second.generation; });
    forget_notice(registry, oldest->first);
  }
}

std::optional<Activation> activated(Registry& registry, std::uint32_t id, const std::string& action) {
  if (action != default_action) return std::nullopt;
  std::lock_guard lock(registry.mutex);
  auto found = registry.handlers.find(id);
  if (found == registry.handlers.end()) return std::nullopt;
  erase_entry_of(registry, found->second);
  return Activation{parse_launch_argument(found->second.launch)};
}

void dismissed(Registry& registry, std::uint32_t id, std::uint32_t reason) {
  const auto why = static_cast<CloseReason>(reason);
  if (why != CloseReason::dismissed && why != CloseReason::closed_by_call && why != CloseReason::undefined) return;
  std::lock_guard lock(registry.mutex);
  auto found = registry.handlers.find(id);
  if (found == registry.handlers.end()) return;
  if (why != CloseReason::undefined) erase_entry_of(registry, found->second);
  forget_notice(registry, id);
}

}  // namespace quorin::toasts
