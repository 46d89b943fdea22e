#pragma once
// The music preview's replies and events: what a media player on the computer plays and what became
// of a control request. Written only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/encoding.h"

namespace quorin::records {

struct MusicNativeStatus {
  bool windows = true;
  bool rollout_enabled = false;
  bool capture_active = false;
  std::uint8_t control_version = 1;

  std::string serialize() const;
};

struct MusicPreviewBegin {
  std::uint64_t generation = 0;

  std::string serialize() const;
};

struct MusicSource {
  std::string key;
  std::string label;
};

// The reply of music_preview_sources.
std::string serialize_sources(const std::vector<MusicSource>& sources);

// The first four describe a player (the snapshot has a track); "missing" and "error" end the preview.
enum class MusicState : std::uint8_t { playing, paused, waiting, stopped, missing, error };

struct MusicTrack {
  std::string title;
  std::optional<std::string> artist;
  std::optional<std::vector<std::uint8_t>> artBytes;  // a PNG, written as one number per byte
  std::optional<std::uint64_t> positionMs;
  std::optional<std::uint64_t> durationMs;
  std::optional<double> rate;
};

struct MusicControls {
  bool play = false;
  bool pause = false;
  bool previous = false;
  bool next = false;
  bool seek = false;
};

// "music-preview". `revision` and `controls` are present exactly when `track` is.
struct MusicSnapshot {
  std::uint64_t generation = 0;
  std::string sourceKey;
  MusicState state = MusicState::missing;
  std::optional<MusicTrack> track;
  std::optional<std::uint64_t> revision;
  std::optional<MusicControls> controls;

  std::string serialize() const;
};

enum class MusicOutcome : std::uint8_t {
  changed,
  missing,  // the player the preview followed is gone
  unavailable,
  unsupported,
  invalid_command,
  unknown,
  accepted,
  refused
};
std::string_view name_of(MusicOutcome outcome);

// "music-command".
struct MusicCommandResult {
  std::uint64_t generation = 0;
  std::string sourceKey;
  std::uint64_t requestId = 0;
  MusicOutcome outcome = MusicOutcome::unknown;
  bool settled = true;

  std::string serialize() const;
};

enum class MusicControlRefusal : std::uint8_t { no_source, invalid_command, cancelled, changed, busy, stale_command };
std::string_view name_of(MusicControlRefusal reason);

struct MusicControlReply {
  bool accepted = false;
  std::optional<MusicControlRefusal> reason;  // none when accepted

  std::string serialize() const;
};

}  // namespace quorin::records
