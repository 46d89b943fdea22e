#include "src/screen_capture/platform.h"

#include "platform/capture/x11.h"
#include "platform/desktop/x11_desktop.h"
#include "platform/desktop/x11_windows.h"
#include "platform/gpu_sched/gpu_priority.h"

namespace quorin::screen_capture {

namespace {

// The process's GPU class through the scheduling layer, which on this system refuses every raise
// with its warning; capture goes on.
class SystemGpuPriority final : public GpuPriority {
 public:
  GpuLease raise(capture::Device& device) override {
    const auto lease = gpu_priority::raise_gpu_priority(reinterpret_cast<std::uintptr_t>(&device));
    return {.raised = lease.raised, .class_in_force = lease.scheduling_class};
  }
  void restore(GpuLease lease) override {
    gpu_priority::restore_gpu_priority(
        {.raised = lease.raised, .scheduling_class = static_cast<std::uint32_t>(lease.class_in_force)});
  }
  void device_reset(std::int64_t class_in_force) override {
    gpu_priority::process().device_reset(
        {.raised = true, .scheduling_class = static_cast<std::uint32_t>(class_in_force)});
  }
};

}  // namespace

std::shared_ptr<GpuPriority> system_gpu_priority() { return std::make_shared<SystemGpuPriority>(); }

std::shared_ptr<Platform> program_platform() {
  auto platform = std::make_shared<Platform>();
  platform->backend = capture::make_x11_backend();
  platform->windows = std::make_shared<desktop::X11Windows>();
  platform->gpu = system_gpu_priority();
  platform->desktop = std::make_shared<desktop::X11Desktop>();
  return platform;
}

}  // namespace quorin::screen_capture
