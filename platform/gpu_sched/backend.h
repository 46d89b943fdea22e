// The graphics kernel's process scheduling classes and a capture device's GPU thread priority,
// as the capture's priority raise asks for them. Linux schedules GPU work per driver, not per
// process, so the system backend refuses every class change as not supported.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>

namespace quorin::gpu_sched {

// A status of the graphics kernel; 0 is success. (Not `Status`: Xlib defines that name as a macro.)
using KernelStatus = std::uint32_t;
inline constexpr KernelStatus kNotSupported = 0xC00000BB;

// Scheduling classes: 2 normal, 4 high, 5 realtime.
inline constexpr std::uint32_t kNormal = 2;
inline constexpr std::uint32_t kHigh = 4;
inline constexpr std::uint32_t kRealtime = 5;

// The capture device as the caller names it; the backend knows what it stands for.
using DeviceId = std::uint64_t;

struct Adapter {
  std::uint32_t vendor_id = 0;
  // Hardware-accelerated GPU scheduling; none when the adapter could not be asked.
  std::optional<bool> hardware_scheduling;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // None: the device has no adapter to ask.
  virtual std::optional<Adapter> adapter_of(DeviceId device) = 0;
  // False where the system has no per-process scheduling classes at all.
  virtual bool has_process_classes() { return true; }
  virtual std::expected<std::uint32_t, KernelStatus> process_class() = 0;
  virtual std::expected<void, KernelStatus> set_process_class(std::uint32_t scheduling_class) = 0;
  virtual std::expected<void, KernelStatus> set_device_thread_priority(DeviceId device, int priority) = 0;
};

// This machine's: no process classes, an adapter of no known vendor whose scheduling cannot be
// asked, and every class change or thread priority refused with kNotSupported.
Backend& system_backend();

}  // namespace quorin::gpu_sched
