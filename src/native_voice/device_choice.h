#pragma once
// Which recording and playout device a session uses: the page's wish by id or by name, else the
// system default, else the first listed; how a choice reaches the device module; the device lists.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/native_voice_events.h"
#include "src/native_voice/audio_facade.h"

namespace quorin::native_voice {

inline constexpr char label_by_id[] = "выбранное (по id)";
inline constexpr char label_by_name[] = "выбранное (по имени)";
inline constexpr char label_default[] = "умолчание системы";
inline constexpr char label_first[] = "первое в перечне";

struct DeviceCandidate {
  std::string id;
  std::string name;
};

struct DeviceChoice {
  std::string id;
  std::string name;
  const char* label = label_first;
};

// The apply modes: nothing applied yet, switch when the id differs, or always restart.
struct ApplyMode {
  enum class Kind { initial, change, restart } kind = Kind::initial;
  std::string in_use;
};

// "записи" or "воспроизведения".
const char* flow_word(Flow flow);
// The label says the page's wish was honoured.
bool honoured(std::string_view label);

std::vector<DeviceCandidate> device_candidates(AudioFacade& facade, Flow flow);
bool device_name_matches(std::string_view wish, std::string_view name);
std::optional<std::pair<std::size_t, const char*>> device_choice_label(const std::vector<DeviceCandidate>& candidates,
                                                                       const std::optional<std::string>& wish,
                                                                       const std::optional<std::string>& default_id);
std::expected<DeviceChoice, std::string> choose_device(AudioFacade& facade, Flow flow,
                                                       const std::optional<std::string>& wish);
std::expected<DeviceChoice, std::string> choose_device_or_fallback(AudioFacade& facade, Flow flow,
                                                                   const std::optional<std::string>& wish);
// `changed`, or "устройство {flow}: {facade failure}".
std::expected<bool, std::string> apply_device(AudioFacade& facade, Flow flow, const DeviceChoice& choice,
                                              const ApplyMode& mode);

struct Reselected {
  DeviceChoice choice;
  bool changed = false;
};
std::expected<Reselected, std::string> reselect_device(AudioFacade& facade, Flow flow,
                                                       const std::optional<std::string>& wish, const ApplyMode& mode);

std::vector<records::AudioDevice> audio_device_list(AudioFacade& facade, Flow flow);
records::NativeVoiceDevices list_devices(AudioFacade& facade);

}  // namespace quorin::native_voice
