#pragma once
// A capture system that tests drive, for what X cannot show: a source's own content rate (144 fps),
// resizes, a minimised window (0 × 0), a closed window, a new owner, frame errors, frame pool
// failures, a device removed k times, a start that stays silent, a first frame that comes late, a crash inside the
// capture, and the processor's abilities. Frames come on the capture clock, one per content interval.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/capture/capture.h"
#include "platform/capture/clock.h"
#include "platform/desktop/windows.h"

namespace quorin::capture {

class Simulation final : public Backend, public desktop::Windows {
 public:
  struct Source {
    Size size;
    double fps = 60;
    std::uint32_t owner = 0;  // windows only
    bool closed = false;
    std::uint32_t colour = 0xFF336699;  // BGRA little-endian: B 0x99, G 0x66, R 0x33
  };

  // The world.
  void add_monitor(std::int64_t handle, Size size, double fps = 60);
  void add_window(std::int64_t handle, Size size, std::uint32_t owner, double fps = 60);
  void resize(std::int64_t handle, Size size);
  void minimise(std::int64_t handle) { resize(handle, {0, 0}); }
  void close(std::int64_t handle);
  void set_owner(std::int64_t handle, std::uint32_t owner);
  void set_colour(std::int64_t handle, std::uint32_t bgra);

  // Faults.
  void set_unsupported(std::optional<std::string> why);
  void fail_frames(std::uint32_t count, std::string text);  // the next `count` reads fail
  void fail_pools(std::uint32_t count, std::string text);   // the next `count` pools are refused
  void remove_devices(std::uint32_t count);                 // the next `count` devices are removed
  void silent_start(clock::Duration pause);                 // pool starts wait this long first
  void first_frame_after(clock::Duration delay);            // a started pool's first frame comes this late
  void crash_in_capture(bool on);                           // reads throw
  void set_processor(ProcessorSupport support);

  // Counts.
  std::uint32_t devices_made() const;
  std::uint32_t pools_made() const;
  std::uint32_t pool_recreations() const;

  // Backend
  std::optional<std::string> unsupported() override;
  std::expected<std::shared_ptr<Device>, std::string> create_device() override;

  // desktop::Windows
  bool exists(std::int64_t window) override;
  std::optional<std::uint32_t> owner(std::int64_t window) override;

  // For the simulated device and pool.
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_ = make_shared_state();
  static std::shared_ptr<Shared> make_shared_state();
};

}  // namespace quorin::capture
