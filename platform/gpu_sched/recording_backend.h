// A backend for tests: answers what the test set and records every class change and thread
// priority it was asked for.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "platform/gpu_sched/backend.h"

namespace quorin::gpu_sched {

class RecordingBackend final : public Backend {
 public:
  struct Calls {
    std::vector<std::uint32_t> set_classes;  // every class asked for, in order
    std::vector<std::pair<DeviceId, int>> thread_priorities;
  };

  // A device without an entry has no adapter.
  void set_adapter(DeviceId device, Adapter adapter);
  // The process starts at `current`; a refused class answers `status` and leaves the class as it was.
  void set_class(std::uint32_t current);
  void refuse_class(std::uint32_t scheduling_class, KernelStatus status);
  void refuse_reading(KernelStatus status);
  void refuse_thread_priority(KernelStatus status);
  // As this machine's system: no process classes at all.
  void drop_process_classes();

  std::uint32_t current_class() const;
  Calls calls() const;

  std::optional<Adapter> adapter_of(DeviceId device) override;
  bool has_process_classes() override;
  std::expected<std::uint32_t, KernelStatus> process_class() override;
  std::expected<void, KernelStatus> set_process_class(std::uint32_t scheduling_class) override;
  std::expected<void, KernelStatus> set_device_thread_priority(DeviceId device, int priority) override;

 private:
  mutable std::mutex mutex_;
  std::map<DeviceId, Adapter> adapters_;
  std::map<std::uint32_t, KernelStatus> refused_classes_;
  KernelStatus reading_refusal_ = 0;
  KernelStatus thread_refusal_ = 0;
  bool process_classes_ = true;
  std::uint32_t current_ = kNormal;
  Calls calls_;
};

}  // namespace quorin::gpu_sched
