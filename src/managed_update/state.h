#pragma once
// The managed updater's state: one record behind one lock, shared by every command of the family.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/shell/updater/clock.h"
#include "platform/shell/updater/updater.h"
#include "records/updates.h"

namespace quorin::managed_update {

// The running download's cancellation: a flag and the wake-up that ends its waiting step.
struct CancelHandle {
  std::mutex mutex;
  bool cancelled = false;
  std::function<void()> wake;
};

struct ManagedUpdateState {
  struct Fields {
    std::optional<std::uint64_t> total_bytes;
    std::optional<updater::Update> update;
    std::optional<updater::Package> package;  // verified bytes, held until installed
    records::UpdatePhase phase = records::UpdatePhase::idle;
    std::uint64_t sequence = 0;  // of the last "managed-update-state" event
    std::uint64_t generation = 0;
    std::shared_ptr<CancelHandle> cancel;
    std::uint64_t downloaded_bytes = 0;
    bool too_large = false;
    std::uint64_t pending_progress = 0;  // bytes received since the last Progress message
    updater::Instant last_progress{};
    bool progress_sent = false;  // by the current download
    bool checking = false;
  };
  std::mutex mutex;
  Fields fields;
  const std::chrono::steady_clock::time_point created = std::chrono::steady_clock::now();
};

}  // namespace quorin::managed_update
