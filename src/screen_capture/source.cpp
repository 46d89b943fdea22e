#include "src/screen_capture/source.h"

#include <charconv>

namespace quorin::screen_capture {

std::expected<capture::SourceRef, std::string> parse_source_id(std::string_view id) {
  const auto colon = id.find(':');
  if (colon == std::string_view::npos) return std::unexpected("непонятный источник: " + std::string(id));
  std::string_view number = id.substr(colon + 1);
  const std::string_view kind = id.substr(0, colon);
  const bool plus = !number.empty() && number.front() == '+';
  if (plus) number.remove_prefix(1);
  std::int64_t handle = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), handle);
  const bool digits = !number.empty() && !(plus && number.front() == '-');
  if (!digits || error != std::errc() || end != number.data() + number.size()) {
    return std::unexpected("в источнике нет числа: " + std::string(id));
  }
  if (kind != "screen" && kind != "window") return std::unexpected("чужой вид источника: " + std::string(kind));
  return capture::SourceRef{kind == "screen", handle};
}

std::expected<std::shared_ptr<capture::Item>, std::string> create_capture_item(capture::Device& device,
                                                                               std::string_view id) {
  auto ref = parse_source_id(id);
  if (!ref) return std::unexpected(ref.error());
  auto item = device.create_item(*ref);
  if (!item) {
    return std::unexpected((ref->is_monitor ? "экран не отдался под захват: " : "окно не отдалось под захват: ") +
                           item.error());
  }
  return item;
}

std::expected<std::shared_ptr<CaptureSource>, std::string> prepare_source(Platform& platform, capture::Device& device,
                                                                          std::string_view id,
                                                                          std::optional<std::uint32_t> page_pid) {
  auto ref = parse_source_id(id);
  if (!ref) return std::unexpected(ref.error());
  auto source = std::make_shared<CaptureSource>();
  source->source_id = std::string(id);
  if (!ref->is_monitor) {
    const std::uint32_t owner = platform.windows->owner(ref->handle).value_or(0);
    if (owner == 0 || (page_pid && *page_pid != owner)) return std::unexpected(kSourceClosed);
    auto process = desktop::probe_process(owner);
    if (!process) return std::unexpected(kSourceClosed);
    source->owner = std::move(*process);
    source->window_pid = owner;
  }
  auto item = create_capture_item(device, id);
  if (!item) return std::unexpected(item.error());
  source->item = std::move(*item);
  if (auto checked = check_source(platform, device, *source, id, page_pid); !checked) {
    return std::unexpected(checked.error());
  }
  return source;
}

bool source_exists(Platform& platform, capture::Device& device, capture::SourceRef ref) {
  if (!ref.is_monitor && !platform.windows->exists(ref.handle)) return false;
  return device.source_exists(ref);
}

std::expected<void, std::string> check_source(Platform& platform, capture::Device& device, const CaptureSource& source,
                                              std::string_view id, std::optional<std::uint32_t> page_pid) {
  auto ref = parse_source_id(id);
  if (!ref) return std::unexpected(ref.error());
  const std::uint32_t owner = ref->is_monitor ? 0 : platform.windows->owner(ref->handle).value_or(0);
  const bool valid = id == source.source_id && !source.item->closed() && source_exists(platform, device, *ref) &&
                     !(source.owner && source.owner->ended()) &&
                     !(source.window_pid && (owner != *source.window_pid || (page_pid && *page_pid != owner)));
  if (!valid) return std::unexpected(kSourceClosed);
  return {};
}

}  // namespace quorin::screen_capture
