#pragma once
// The managed updater's state; the updater itself fills it.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace quorin::managed_update {

struct UpdateOffer {
  std::string version;
  std::string notes;
};

struct ManagedUpdateState {
  struct Fields {
    std::optional<UpdateOffer> update;
    std::string phase = "idle";
    std::uint64_t sequence = 0;
    std::uint64_t generation = 0;
    std::uint64_t downloaded_bytes = 0;
    std::optional<std::uint64_t> total_bytes;
    bool too_large = false;
  };
  std::mutex mutex;
  Fields fields;
  const std::chrono::steady_clock::time_point created = std::chrono::steady_clock::now();
};

}  // namespace quorin::managed_update
