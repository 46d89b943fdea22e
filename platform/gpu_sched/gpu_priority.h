// A higher GPU scheduling class for the process while captures run: the first capture raises it,
// the last one to end puts the earlier class back, and a GPU reset under the realtime class
// leaves the process asking for the high class only until it ends.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/gpu_sched/backend.h"

namespace quorin::gpu_priority {

// A lease that is not raised carries the normal class and does nothing when restored.
struct GpuPriorityLease {
  bool raised = false;
  std::uint32_t scheduling_class = gpu_sched::kNormal;
};

class GpuPriority {
 public:
  explicit GpuPriority(gpu_sched::Backend& backend) : backend_(backend) {}

  GpuPriorityLease raise(gpu_sched::DeviceId device);
  void restore(const GpuPriorityLease& lease);
  // The capture device was reset by the GPU while `lease` was held.
  void device_reset(const GpuPriorityLease& lease);
  bool realtime_banned() const;

 private:
  gpu_sched::Backend& backend_;
  mutable std::mutex mutex_;
  std::uint32_t raise_count_ = 0;
  std::uint32_t current_class_ = gpu_sched::kNormal;
  std::uint32_t saved_class_ = gpu_sched::kNormal;
  bool hardware_scheduling_ = false;
  bool realtime_ban_ = false;
  bool told_no_classes_ = false;
};

// The process's, over the system backend.
GpuPriority& process();
GpuPriorityLease raise_gpu_priority(gpu_sched::DeviceId device);
void restore_gpu_priority(const GpuPriorityLease& lease);

}  // namespace quorin::gpu_priority
