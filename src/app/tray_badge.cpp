#include "src/app/tray_badge.h"

#include "base/json.h"

#include "base/utf8.h"

namespace quorin::tray {

namespace {

bool control_character(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

int variant_of(const std::optional<std::string>& unread, bool speaking) {
  return (unread ? 2 : 0) + (speaking ? 1 : 0);
}

std::string tooltip_of(const std::string& base, const std::optional<std::string>& unread) {
  return unread ? base + " · непрочитанных: " + *unread : base;
}

std::optional<std::string> parse_badge_text(std::string_view payload) {
  const auto json = nlohmann::json::parse(payload, nullptr, false);
  if (!json.is_string()) return std::nullopt;
  const std::string text = json.get<std::string>();
  std::size_t characters = 0;
  for (std::string_view rest = text; !rest.empty();) {
    const auto point = utf8::decode(rest);
    if (!point || control_character(point->value)) return std::nullopt;
    rest.remove_prefix(point->length);
    ++characters;
  }
  if (characters < 1 || characters > 8) return std::nullopt;
  return text;
}

void refresh(shell::Tray& tray, TrayBadgeState& state) {
  std::lock_guard lock(state.mutex);
  const int variant = variant_of(state.unread, state.speaking);
  const std::string tooltip = tooltip_of(state.base_tooltip, state.unread);
  if (state.applied_tooltip && state.applied_variant == variant && *state.applied_tooltip == tooltip) return;
  // A tray icon that does not exist takes nothing, and nothing counts as applied.
  if (!tray.set_tray_tooltip(icon_id, tooltip)) return;
  state.applied_variant = variant;
  state.applied_tooltip = tooltip;
  const shell::Bytes* icon = variant == 1       ? &state.images.speaking
                             : variant == 2     ? &state.images.unread
                             : variant == 3     ? &state.images.unread_speaking
                             : state.plain_icon ? &*state.plain_icon
                                                : nullptr;
  if (icon) (void)tray.set_tray_icon(icon_id, *icon);
}

void on_voice_speaking(shell::App& app, TrayBadgeState& state, std::string_view payload) {
  const auto json = nlohmann::json::parse(payload, nullptr, false);
  {
    std::lock_guard lock(state.mutex);
    state.speaking = json.is_boolean() && json.get<bool>();
  }
  refresh(app, state);
}

void on_tray_unread(shell::App& app, TrayBadgeState& state, std::string_view payload) {
  {
    std::lock_guard lock(state.mutex);
    state.unread = parse_badge_text(payload);
  }
  refresh(app, state);
}

}  // namespace quorin::tray

namespace quorin::taskbar {

void on_badge(shell::App& app, std::string_view payload) {
  if (!app.window_exists("main")) return;
  const auto json = nlohmann::json::parse(payload, nullptr, false);
  shell::Bytes image;
  if (json.is_array()) {
    for (const auto& value : json) {
      if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 255) {
        image.clear();
        break;
      }
      image.push_back(static_cast<std::uint8_t>(value.get<std::uint64_t>()));
    }
  }
  (void)app.set_window_badge("main", image);
}

}  // namespace quorin::taskbar
