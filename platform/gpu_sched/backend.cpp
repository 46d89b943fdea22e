#include "platform/gpu_sched/backend.h"

namespace quorin::gpu_sched {
namespace {

class SystemBackend final : public Backend {
 public:
  std::optional<Adapter> adapter_of(DeviceId) override { return Adapter{}; }
  bool has_process_classes() override { return false; }
  std::expected<std::uint32_t, KernelStatus> process_class() override { return std::unexpected(kNotSupported); }
  std::expected<void, KernelStatus> set_process_class(std::uint32_t) override { return std::unexpected(kNotSupported); }
  std::expected<void, KernelStatus> set_device_thread_priority(DeviceId, int) override {
    return std::unexpected(kNotSupported);
  }
};

}  // namespace

Backend& system_backend() {
  static SystemBackend backend;
  return backend;
}

}  // namespace quorin::gpu_sched
