#pragma once
// Follows the machine's audio endpoints for the session's whole life: which endpoints changed is
// collected (at most 32 ids, beyond that every device counts as changed) and the session is woken;
// the session re-evaluates its devices 300 ms after the first signal of a burst.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "src/native_voice/notifier.h"
#include "src/native_voice/session_platform.h"

namespace quorin::native_voice {

struct DeviceChanges {
  std::vector<std::string> ids;
  bool overflow = false;
};

// Shared by the notification threads and the session.
class DeviceChangeRecord {
 public:
  explicit DeviceChangeRecord(std::shared_ptr<Notifier> wake) : wake_(std::move(wake)) {}
  // An endpoint id, or none for a change of the default.
  void note_change(const std::optional<std::string>& id);
  DeviceChanges take();

 private:
  std::shared_ptr<Notifier> wake_;
  std::mutex lock_;
  DeviceChanges changes_;
};

class EndpointWatch {
 public:
  // Absent (`active()` false) when the machine offers no notifications or refused the subscription.
  static EndpointWatch start(std::unique_ptr<EndpointSource> source, std::shared_ptr<DeviceChangeRecord> record);
  bool active() const { return registered_; }
  // True when unsubscribed (or nothing to stop); a refusal keeps the source alive and is logged.
  bool stop();

 private:
  std::unique_ptr<EndpointSource> source_;
  bool registered_ = false;
  std::optional<bool> stopped_;
};

}  // namespace quorin::native_voice
