#pragma once
// What screen capture needs of the machine: the capture system, the window directory and the GPU
// scheduling priority. The program takes X11's; tests hand in simulations.
#include <cstdint>
#include <memory>

#include "platform/capture/capture.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/windows.h"

namespace quorin::screen_capture {

// A raise of the process's GPU scheduling class; one that was not raised carries class 2 and
// restores nothing.
struct GpuLease {
  bool raised = false;
  std::int64_t class_in_force = 2;
};

class GpuPriority {
 public:
  virtual ~GpuPriority() = default;
  virtual GpuLease raise(capture::Device& device) = 0;
  virtual void restore(GpuLease lease) = 0;
  // The device was reset under `class_in_force`: under realtime with hardware scheduling, later
  // raises ask for the high class only.
  virtual void device_reset(std::int64_t class_in_force) = 0;
};

// The process's GPU class on this system: every raise is refused with a warning and capture goes on.
std::shared_ptr<GpuPriority> system_gpu_priority();

struct Platform {
  std::shared_ptr<capture::Backend> backend;
  std::shared_ptr<desktop::Windows> windows;
  std::shared_ptr<GpuPriority> gpu;
  std::shared_ptr<desktop::Desktop> desktop;
};

// X11's capture, windows and desktop with the unsupported GPU class.
std::shared_ptr<Platform> program_platform();

}  // namespace quorin::screen_capture
