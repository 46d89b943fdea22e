#include "src/screen_capture/platform.h"

#include "platform/capture/x11.h"
#include "platform/desktop/x11_windows.h"
#include "src/lib/base/log.h"

namespace quorin::screen_capture {

namespace {

class UnsupportedGpuPriority final : public GpuPriority {
 public:
  GpuLease raise(capture::Device&) override {
    log::to("app_lib::gpu_priority")
        ->warn("[показ] очередь видеокарты не поднята: у процессов этой системы нет класса видеокарты");
    return {};
  }
  void restore(GpuLease) override {}
  bool hardware_scheduling() override { return false; }
  bool ban_realtime() override { return false; }
};

}  // namespace

std::shared_ptr<GpuPriority> unsupported_gpu_priority() { return std::make_shared<UnsupportedGpuPriority>(); }

std::shared_ptr<Platform> program_platform() {
  auto platform = std::make_shared<Platform>();
  platform->backend = capture::make_x11_backend();
  platform->windows = std::make_shared<desktop::X11Windows>();
  platform->gpu = unsupported_gpu_priority();
  return platform;
}

}  // namespace quorin::screen_capture
