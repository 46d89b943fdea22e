#include "records/native_voice_args.h"

#include <array>
#include <cmath>

namespace quorin::records {

namespace {

constexpr std::array<std::string_view, 2> kDenoiseEngines{"rnnoise", "deepfilter"};

constexpr auto D = Presence::defaulted;
constexpr auto R = Presence::required;

constexpr std::array<Field, 11> kMicFields{{{"echo_cancellation", D},
                                            {"noise_suppression", D},
                                            {"auto_gain_control", D},
                                            {"denoise", D},
                                            {"gate_on", D},
                                            {"gate_auto", D},
                                            {"gate_db", D},
                                            {"boost", D},
                                            {"system_reference", D},
                                            {"echo_watch", D},
                                            {"denoise_engine", D}}};

constexpr std::array<Field, 13> kStartFields{{{"url", R},
                                              {"token", R},
                                              {"echo_cancellation", D},
                                              {"noise_suppression", D},
                                              {"auto_gain_control", D},
                                              {"dtx", D},
                                              {"mic_enabled", D},
                                              {"gate_open", D},
                                              {"deafened", D},
                                              {"peer_volumes", D},
                                              {"recording_device", D},
                                              {"playout_device", D},
                                              {"processing", D}}};

constexpr std::string_view kTextLimit = "native voice text limit";
constexpr std::string_view kPeerLimit = "native voice peer limit";

Status assign(bool& field, const Json& value) {
  auto flag = read_bool(value);
  if (!flag) return fail(flag.error());
  field = *flag;
  return {};
}

Status assign(double& field, const Json& value) {
  auto x = read_f64(value);
  if (!x) return fail(x.error());
  field = *x;
  return {};
}

Status assign_text(std::string& field, const Json& value, std::size_t max_bytes) {
  auto text = read_string(value);
  if (!text) return fail(text.error());
  if (text->size() > max_bytes) return fail(std::string(kTextLimit));
  field = std::move(*text);
  return {};
}

Status assign(std::optional<std::string>& field, const Json& value) {
  auto text = read_optional(value, read_string);
  if (!text) return fail(text.error());
  field = std::move(*text);
  return {};
}

Read<std::vector<PeerVolume>> read_peer_volumes(const Json& value) {
  if (!value.is_array()) return fail(invalid_type(value, "bounded native voice peer volumes"));
  std::vector<PeerVolume> list;
  for (const auto& element : value) {
    auto entry = read_pair(element, read_string, read_f32);
    if (!entry) return fail(entry.error());
    if (list.size() == kMaxPeerVolumes) return fail(std::string(kPeerLimit));
    if (!is_valid_peer_volume(entry->first, entry->second)) return fail(std::string(kPeerLimit));
    list.push_back({std::move(entry->first), entry->second});
  }
  return list;
}

}  // namespace

std::string_view name_of(DenoiseEngine engine) { return kDenoiseEngines[static_cast<std::size_t>(engine)]; }

bool is_valid_peer_volume(std::string_view identity, float volume) {
  if (identity.empty() || identity.size() > kMaxPeerIdentityBytes) return false;
  for (std::size_t i = 0; i < identity.size(); ++i) {
    const auto c = static_cast<unsigned char>(identity[i]);
    if (c < 0x20 || c == 0x7F) return false;
    // U+0080 to U+009F are encoded as C2 80 to C2 9F.
    if (c == 0xC2 && i + 1 < identity.size()) {
      const auto next = static_cast<unsigned char>(identity[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
  }
  if (identity == "~a") return false;  // nothing left once the share suffix is removed
  return std::isfinite(volume) && volume >= 0.0F && volume <= 2.0F;
}

Read<MicSettings> MicSettings::read(const Json& value) {
  static constexpr Shape shape{"MicSettings", kMicFields, true, true};
  MicSettings settings;
  auto status = read_struct(value, shape, {}, [&](std::size_t index, const Json& field) -> Status {
    switch (index) {
      case 0:
        return assign(settings.echo_cancellation, field);
      case 1:
        return assign(settings.noise_suppression, field);
      case 2:
        return assign(settings.auto_gain_control, field);
      case 3:
        return assign(settings.denoise, field);
      case 4:
        return assign(settings.gate_on, field);
      case 5:
        return assign(settings.gate_auto, field);
      case 6:
        return assign(settings.gate_db, field);
      case 7:
        return assign(settings.boost, field);
      case 8:
        return assign(settings.system_reference, field);
      case 9:
        return assign(settings.echo_watch, field);
      default: {
        auto engine = read_enum<DenoiseEngine>(field, kDenoiseEngines);
        if (!engine) return fail(engine.error());
        settings.denoise_engine = *engine;
        return {};
      }
    }
  });
  if (!status) return fail(status.error());
  return settings;
}

Read<StartArgs> StartArgs::read(const Json& value) {
  static constexpr Shape shape{"StartArgs", kStartFields, true, true};
  StartArgs args;
  auto status = read_struct(value, shape, {}, [&](std::size_t index, const Json& field) -> Status {
    switch (index) {
      case 0:
        return assign_text(args.url, field, kMaxStartUrlBytes);
      case 1:
        return assign_text(args.token, field, kMaxStartTokenBytes);
      case 2:
        return assign(args.echo_cancellation, field);
      case 3:
        return assign(args.noise_suppression, field);
      case 4:
        return assign(args.auto_gain_control, field);
      case 5:
        return assign(args.dtx, field);
      case 6:
        return assign(args.mic_enabled, field);
      case 7:
        return assign(args.gate_open, field);
      case 8:
        return assign(args.deafened, field);
      case 9: {
        auto list = read_peer_volumes(field);
        if (!list) return fail(list.error());
        args.peer_volumes = std::move(*list);
        return {};
      }
      case 10:
        return assign(args.recording_device, field);
      case 11:
        return assign(args.playout_device, field);
      default: {
        auto settings = read_optional(field, MicSettings::read);
        if (!settings) return fail(settings.error());
        args.processing = std::move(*settings);
        return {};
      }
    }
  });
  if (!status) return fail(status.error());
  return args;
}

}  // namespace quorin::records
