#pragma once
// What the HID loop needs of the machine: game controllers and their reports, device arrivals
// and removals, posts from other threads, a millisecond tick and a wait that batches input behind
// an 8 ms timer. Two forms: udev with hidraw, and a simulation on a virtual clock.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorin::input::hid {

using DeviceHandle = std::uint64_t;

struct DeviceInfo {
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  std::uint16_t usage_page = 0;
  std::uint16_t usage = 0;
  std::string path;  // hid#vid_xxxx&pid_xxxx#<sysfs path>#{guid}, lower case
};

// One input report, its report id in byte 0 (0 for devices without ids).
struct Report {
  DeviceHandle device = 0;
  std::vector<std::uint8_t> bytes;
};

struct DeviceChange {
  bool arrival = false;
  DeviceHandle device = 0;
  std::string path;
};

enum class Wake { posted, device_change, input, timer };

inline constexpr std::chrono::milliseconds batch_interval{8};

class HidPlatform {
 public:
  virtual ~HidPlatform() = default;
  virtual std::vector<DeviceHandle> list_devices() = 0;
  virtual std::optional<DeviceInfo> device_info(DeviceHandle device) = 0;
  virtual std::optional<std::vector<std::uint8_t>> report_descriptor(DeviceHandle device) = 0;
  virtual std::optional<std::string> product_string(const std::string& path) = 0;
  // Reports flow only while armed, and only from devices opened for them.
  virtual bool arm(bool on) = 0;
  virtual bool open_reports(DeviceHandle device) = 0;
  virtual void close_reports(DeviceHandle device) = 0;
  virtual std::uint32_t tick_ms() = 0;
  // Blocks for a post or a device change, and for input unless batching; while batching the
  // 8 ms timer starts with the call and input waits for it.
  virtual Wake wait(bool batching) = 0;
  virtual std::optional<Report> read_report() = 0;
  virtual std::vector<Report> read_batch(std::size_t limit) = 0;
  virtual std::vector<DeviceChange> take_device_changes() = 0;
  // Any thread.
  virtual void post(std::uint32_t message) = 0;
  virtual std::vector<std::uint32_t> take_posts() = 0;
};

// udev and hidraw; none when udev or the loop's descriptors cannot be had.
std::unique_ptr<HidPlatform> linux_hid_platform();

class SimulatedHid final : public HidPlatform {
 public:
  struct Device {
    DeviceInfo info;
    std::vector<std::uint8_t> descriptor;
    std::optional<std::string> product;
  };

  // The test's hand.
  DeviceHandle plug(Device device);
  void unplug(DeviceHandle device);
  void send(DeviceHandle device, std::vector<std::uint8_t> bytes);
  void advance(std::chrono::milliseconds by);
  // Returns once the loop waits with nothing to wake it.
  void wait_idle();
  void set_arm_fails(bool fails);
  int batches_read();
  bool opened(DeviceHandle device);

  std::vector<DeviceHandle> list_devices() override;
  std::optional<DeviceInfo> device_info(DeviceHandle device) override;
  std::optional<std::vector<std::uint8_t>> report_descriptor(DeviceHandle device) override;
  std::optional<std::string> product_string(const std::string& path) override;
  bool arm(bool on) override;
  bool open_reports(DeviceHandle device) override;
  void close_reports(DeviceHandle device) override;
  std::uint32_t tick_ms() override;
  Wake wait(bool batching) override;
  std::optional<Report> read_report() override;
  std::vector<Report> read_batch(std::size_t limit) override;
  std::vector<DeviceChange> take_device_changes() override;
  void post(std::uint32_t message) override;
  std::vector<std::uint32_t> take_posts() override;

 private:
  std::optional<Wake> wake_locked(bool batching) const;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<DeviceHandle, Device> devices_;
  std::map<DeviceHandle, bool> open_;
  DeviceHandle next_ = 1;
  bool armed_ = false;
  bool arm_fails_ = false;
  std::uint32_t now_ms_ = 1000;
  std::optional<std::uint32_t> deadline_;
  bool waiting_ = false;
  bool batching_ = false;
  int batches_ = 0;
  std::deque<Report> reports_;
  std::vector<DeviceChange> changes_;
  std::vector<std::uint32_t> posts_;
};

}  // namespace quorin::input::hid
