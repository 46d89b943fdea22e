#pragma once
// The managed updater's state and download progress, and the network diagnosis. Written only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/encoding.h"

namespace quorin::records {

enum class UpdatePhase : std::uint8_t {
  idle,
  downloading,
  verifying,
  ready,
  paused,
  download_failed,
  installing,
  installed,
  install_unknown
};
std::string_view name_of(UpdatePhase phase);
// Busy phases block checks and downloads.
bool is_busy(UpdatePhase phase);

// A package above this size is refused; the status never reports more received bytes.
inline constexpr std::uint64_t kMaxUpdatePackageBytes = 268'435'456;

struct UpdateStatus {
  std::uint8_t controlVersion = 1;
  std::uint64_t generation = 0;
  UpdatePhase phase = UpdatePhase::idle;
  std::optional<std::string> version;
  std::optional<std::string> body;
  std::uint64_t downloadedBytes = 0;
  std::optional<std::uint64_t> totalBytes;

  void write(JsonWriter& w) const;
  std::string serialize() const;
};

// "managed-update-state", and the reply of managed_update_background_status.
struct UpdateStateEvent {
  std::uint64_t sequence = 0;
  UpdateStatus status;

  std::string serialize() const;
};

namespace download_event {
struct Started {
  std::optional<std::uint64_t> contentLength;
};
struct Progress {
  std::uint64_t chunkLength = 0;
};  // bytes since the previous Progress
struct Finished {};
}  // namespace download_event

// One message on the download's channel: {"event": kind, "data": fields}; Finished has no "data".
using DownloadEvent = std::variant<download_event::Started, download_event::Progress, download_event::Finished>;
std::string serialize(const DownloadEvent& event);

// On whose side a failed step lies: the network path, the service (it refused), anything else.
enum class DiagnosisStepKind : std::uint8_t { road, service, other };

struct DiagnosisStep {
  std::string name;
  bool ok = false;
  std::uint64_t ms = 0;
  std::string detail;
  DiagnosisStepKind род = DiagnosisStepKind::other;
};

struct Diagnosis {
  std::string host;
  std::string version;
  std::vector<DiagnosisStep> layers;

  std::string serialize() const;
};

}  // namespace quorin::records
