#include "src/toasts/service.h"

#include <vector>

#include "src/toasts/record.h"
#include "src/toasts/text.h"

namespace quorin::toasts {

shell::Status show_toast(Registry& registry, shell::Notifications& service, const std::string& app_id,
                         const records::Тост& toast) {
  auto markup = service.service_reads_body_markup();
  if (!markup) return std::unexpected(markup.error());
  auto record = toast_record(toast, *markup, app_id);
  {
    std::lock_guard lock(registry.mutex);
    if (auto shown = registry.ids.find(record.tag); shown != registry.ids.end()) record.notice.replaces = shown->second;
  }
  auto id = service.notify(record.notice);
  if (!id) return std::unexpected(id.error());
  record_shown(registry, record.tag, *id, registry.counter.fetch_add(1), std::move(record.launch));
  return {};
}

shell::Status remove_toast(Registry& registry, shell::Notifications& service, const std::string& tag) {
  if (tag.empty()) return {};
  const auto computed = toast_tag(tag, 0);
  std::optional<std::uint32_t> id;
  {
    std::lock_guard lock(registry.mutex);
    registry.entries.erase(computed);
    if (auto shown = registry.ids.find(computed); shown != registry.ids.end()) {
      id = shown->second;
      registry.handlers.erase(shown->second);
      registry.ids.erase(shown);
    }
  }
  if (!id) return {};
  return service.close_notice(*id);
}

shell::Status clear_toasts(Registry& registry, shell::Notifications& service) {
  std::vector<std::uint32_t> ids;
  {
    std::lock_guard lock(registry.mutex);
    for (const auto& [tag, id] : registry.ids) ids.push_back(id);
    registry.entries.clear();
    registry.ids.clear();
    registry.handlers.clear();
  }
  shell::Status result;
  for (auto id : ids) {
    if (auto closed = service.close_notice(id); !closed && result) result = closed;
  }
  return result;
}

}  // namespace quorin::toasts
