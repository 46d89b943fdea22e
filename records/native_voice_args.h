#pragma once
// What the page asks of a native voice session: the start arguments and the microphone settings.
// Read strictly: a key these records do not declare refuses the whole command.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/encoding.h"

namespace quorin::records {

enum class DenoiseEngine : std::uint8_t { rnnoise, deepfilter };
std::string_view name_of(DenoiseEngine engine);

struct MicSettings {
  bool echo_cancellation = true;
  bool noise_suppression = true;
  bool auto_gain_control = true;
  bool denoise = false;
  bool gate_on = false;
  bool gate_auto = true;
  double gate_db = -45.0;
  double boost = 1.0;
  bool system_reference = true;
  bool echo_watch = false;
  DenoiseEngine denoise_engine = DenoiseEngine::rnnoise;

  static Read<MicSettings> read(const Json& value);
  bool operator==(const MicSettings&) const = default;
};

struct PeerVolume {
  std::string identity;
  float volume = 1.0F;
  bool operator==(const PeerVolume&) const = default;
};

inline constexpr std::size_t kMaxStartUrlBytes = 2048;
inline constexpr std::size_t kMaxStartTokenBytes = 8192;
inline constexpr std::size_t kMaxPeerVolumes = 256;
inline constexpr std::size_t kMaxPeerIdentityBytes = 128;

// 1 to 128 bytes, no C0, DEL or C1 control, not empty without one trailing "~a" (the screen share
// of a peer), volume finite within 0 to 2.
bool is_valid_peer_volume(std::string_view identity, float volume);

struct StartArgs {
  std::string url;
  std::string token;
  bool echo_cancellation = true;
  bool noise_suppression = true;
  bool auto_gain_control = true;
  bool dtx = true;
  bool mic_enabled = true;
  bool gate_open = true;
  bool deafened = false;
  std::vector<PeerVolume> peer_volumes;
  std::optional<std::string> recording_device;
  std::optional<std::string> playout_device;
  std::optional<MicSettings> processing;

  static Read<StartArgs> read(const Json& value);
  bool operator==(const StartArgs&) const = default;
};

}  // namespace quorin::records
