#include "src/native_voice/device_choice.h"

#include <cctype>

#include "base/log.h"
#include "src/native_voice/session_log.h"

namespace quorin::native_voice {

namespace {

bool hex4(std::string_view s) {
  if (s.size() != 4) return false;
  for (char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// "Name (046d:0825)" loses its hardware suffix; anything else stays whole.
std::string_view without_hardware_suffix(std::string_view wish) {
  const auto open = wish.rfind(" (");
  if (open == std::string_view::npos || !wish.ends_with(")")) return wish;
  const auto inner = wish.substr(open + 2, wish.size() - open - 3);
  if (inner.size() != 9 || inner.find(':') != 4 || !hex4(inner.substr(0, 4)) || !hex4(inner.substr(5))) return wish;
  return wish.substr(0, open);
}

std::optional<std::string> present(const std::optional<std::string>& wish) {
  if (!wish || wish->empty()) return std::nullopt;
  return wish;
}

}  // namespace

const char* flow_word(Flow flow) { return flow == Flow::recording ? "записи" : "воспроизведения"; }

bool honoured(std::string_view label) { return label.starts_with("выбранное"); }

std::vector<DeviceCandidate> device_candidates(AudioFacade& facade, Flow flow) {
  std::vector<DeviceCandidate> list;
  const auto count = facade.device_count(flow);
  for (std::uint16_t i = 0; i < count; ++i) {
    if (auto device = facade.device(flow, i)) list.push_back({device->id, device->name});
  }
  return list;
}

bool device_name_matches(std::string_view wish, std::string_view name) {
  if (name.empty()) return false;
  const auto stripped = without_hardware_suffix(wish);
  if (stripped == name) return true;
  return stripped.size() >= name.size() + 3 && stripped.ends_with(name) &&
         stripped.substr(stripped.size() - name.size() - 3, 3) == " - ";
}

std::optional<std::pair<std::size_t, const char*>> device_choice_label(const std::vector<DeviceCandidate>& candidates,
                                                                       const std::optional<std::string>& wish,
                                                                       const std::optional<std::string>& default_id) {
  if (const auto w = present(wish)) {
    if (candidates.empty()) return std::nullopt;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (candidates[i].id == *w) return std::pair{i, label_by_id};
    }
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (device_name_matches(*w, candidates[i].name)) return std::pair{i, label_by_name};
    }
  }
  if (default_id) {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (candidates[i].id == *default_id) return std::pair{i, label_default};
    }
  }
  if (!candidates.empty()) return std::pair{std::size_t{0}, label_first};
  return std::nullopt;
}

std::expected<DeviceChoice, std::string> choose_device(AudioFacade& facade, Flow flow,
                                                       const std::optional<std::string>& wish) {
  const auto candidates = device_candidates(facade, flow);
  if (const auto w = present(wish)) {
    bool by_id = false;
    std::size_t by_name = 0;
    for (const auto& c : candidates) {
      by_id = by_id || c.id == *w;
      by_name += device_name_matches(*w, c.name) ? 1 : 0;
    }
    if (!by_id && by_name > 1) {
      return std::unexpected(std::string("выбранное устройство ") + flow_word(flow) + " определяется неоднозначно");
    }
    if (!by_id && by_name == 0) {
      return std::unexpected(std::string("выбранное устройство ") + flow_word(flow) + " не найдено");
    }
  }
  const auto label = device_choice_label(candidates, wish, facade.default_device_id(flow));
  if (!label) return std::unexpected(std::string("нет ни одного устройства ") + flow_word(flow));
  const auto& c = candidates[label->first];
  return DeviceChoice{c.id, c.name, label->second};
}

std::expected<DeviceChoice, std::string> choose_device_or_fallback(AudioFacade& facade, Flow flow,
                                                                   const std::optional<std::string>& wish) {
  const auto candidates = device_candidates(facade, flow);
  const auto label = device_choice_label(candidates, wish, facade.default_device_id(flow));
  if (!label) return std::unexpected(std::string("нет ни одного устройства ") + flow_word(flow));
  const auto& c = candidates[label->first];
  if (present(wish) && !honoured(label->second)) {
    logger()->warn("[натив-голос] устройство {} «{}» не найдено — взято {}: «{}»", flow_word(flow), *wish,
                   label->second, c.name);
  }
  return DeviceChoice{c.id, c.name, label->second};
}

std::expected<bool, std::string> apply_device(AudioFacade& facade, Flow flow, const DeviceChoice& choice,
                                              const ApplyMode& mode) {
  using Kind = ApplyMode::Kind;
  if (mode.kind == Kind::change && mode.in_use == choice.id) return false;
  bool changed = false;
  std::expected<void, room::AudioFailure> applied;
  if (mode.kind == Kind::initial) {
    applied = facade.select(flow, choice.id);
  } else {
    applied = facade.select_restarting(flow, choice.id);
    changed = mode.kind == Kind::change || choice.id != mode.in_use;
  }
  if (!applied) return std::unexpected(std::string("устройство ") + flow_word(flow) + ": " + display(applied.error()));
  logger()->info("[натив-голос] устройство {}: «{}» ({})", flow_word(flow), choice.name, choice.label);
  return changed;
}

std::expected<Reselected, std::string> reselect_device(AudioFacade& facade, Flow flow,
                                                       const std::optional<std::string>& wish, const ApplyMode& mode) {
  auto choice = choose_device_or_fallback(facade, flow, wish);
  if (!choice) return std::unexpected(choice.error());
  auto changed = apply_device(facade, flow, *choice, mode);
  if (!changed) return std::unexpected(changed.error());
  return Reselected{std::move(*choice), *changed};
}

std::vector<records::AudioDevice> audio_device_list(AudioFacade& facade, Flow flow) {
  std::vector<records::AudioDevice> list;
  const auto count = facade.device_count(flow);
  for (std::uint16_t i = 0; i < count; ++i) {
    if (auto device = facade.device(flow, i)) list.push_back({i, device->name, device->id});
  }
  return list;
}

records::NativeVoiceDevices list_devices(AudioFacade& facade) {
  return {audio_device_list(facade, Flow::recording), audio_device_list(facade, Flow::playout)};
}

}  // namespace quorin::native_voice
