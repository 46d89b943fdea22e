#include <algorithm>
#include <utility>

#include "platform/input/hid_platform.h"

namespace quorin::input::hid {

DeviceHandle SimulatedHid::plug(Device device) {
  std::lock_guard lock(mutex_);
  DeviceHandle handle = next_++;
  changes_.push_back({true, handle, device.info.path});
  devices_.emplace(handle, std::move(device));
  changed_.notify_all();
  return handle;
}

void SimulatedHid::unplug(DeviceHandle device) {
  std::lock_guard lock(mutex_);
  auto found = devices_.find(device);
  if (found == devices_.end()) return;
  changes_.push_back({false, device, found->second.info.path});
  devices_.erase(found);
  open_.erase(device);
  std::erase_if(reports_, [&](const Report& report) { return report.device == device; });
  changed_.notify_all();
}

void SimulatedHid::send(DeviceHandle device, std::vector<std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  if (!armed_ || !open_.contains(device)) return;
  reports_.push_back({device, std::move(bytes)});
  changed_.notify_all();
}

void SimulatedHid::advance(std::chrono::milliseconds by) {
  std::lock_guard lock(mutex_);
  now_ms_ += static_cast<std::uint32_t>(by.count());
  changed_.notify_all();
}

void SimulatedHid::wait_idle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return waiting_ && !wake_locked(batching_); });
}

void SimulatedHid::set_arm_fails(bool fails) {
  std::lock_guard lock(mutex_);
  arm_fails_ = fails;
}

int SimulatedHid::batches_read() {
  std::lock_guard lock(mutex_);
  return batches_;
}

bool SimulatedHid::opened(DeviceHandle device) {
  std::lock_guard lock(mutex_);
  return open_.contains(device);
}

std::vector<DeviceHandle> SimulatedHid::list_devices() {
  std::lock_guard lock(mutex_);
  std::vector<DeviceHandle> handles;
  for (const auto& [handle, device] : devices_) handles.push_back(handle);
  return handles;
}

std::optional<DeviceInfo> SimulatedHid::device_info(DeviceHandle device) {
  std::lock_guard lock(mutex_);
  auto found = devices_.find(device);
  if (found == devices_.end()) return std::nullopt;
  return found->second.info;
}

std::optional<std::vector<std::uint8_t>> SimulatedHid::report_descriptor(DeviceHandle device) {
  std::lock_guard lock(mutex_);
  auto found = devices_.find(device);
  if (found == devices_.end()) return std::nullopt;
  return found->second.descriptor;
}

std::optional<std::string> SimulatedHid::product_string(const std::string& path) {
  std::lock_guard lock(mutex_);
  for (const auto& [handle, device] : devices_) {
    if (device.info.path == path) return device.product;
  }
  return std::nullopt;
}

bool SimulatedHid::arm(bool on) {
  std::lock_guard lock(mutex_);
  if (on && arm_fails_) return false;
  armed_ = on;
  if (!on) {
    open_.clear();
    reports_.clear();
  }
  return true;
}

bool SimulatedHid::open_reports(DeviceHandle device) {
  std::lock_guard lock(mutex_);
  if (!armed_ || !devices_.contains(device)) return false;
  open_[device] = true;
  return true;
}

void SimulatedHid::close_reports(DeviceHandle device) {
  std::lock_guard lock(mutex_);
  open_.erase(device);
}

std::uint32_t SimulatedHid::tick_ms() {
  std::lock_guard lock(mutex_);
  return now_ms_;
}

std::optional<Wake> SimulatedHid::wake_locked(bool batching) const {
  if (!posts_.empty()) return Wake::posted;
  if (!changes_.empty()) return Wake::device_change;
  if (batching) {
    if (deadline_ && static_cast<std::int32_t>(now_ms_ - *deadline_) >= 0) return Wake::timer;
  } else if (!reports_.empty()) {
    return Wake::input;
  }
  return std::nullopt;
}

Wake SimulatedHid::wait(bool batching) {
  std::unique_lock lock(mutex_);
  batching_ = batching;
  deadline_ = batching ? std::optional(now_ms_ + static_cast<std::uint32_t>(batch_interval.count())) : std::nullopt;
  waiting_ = true;
  changed_.notify_all();
  std::optional<Wake> wake;
  changed_.wait(lock, [&] { return (wake = wake_locked(batching)).has_value(); });
  waiting_ = false;
  deadline_.reset();
  return *wake;
}

std::optional<Report> SimulatedHid::read_report() {
  std::lock_guard lock(mutex_);
  if (reports_.empty()) return std::nullopt;
  Report report = std::move(reports_.front());
  reports_.pop_front();
  return report;
}

std::vector<Report> SimulatedHid::read_batch(std::size_t limit) {
  std::lock_guard lock(mutex_);
  std::vector<Report> batch;
  while (!reports_.empty() && batch.size() < limit) {
    batch.push_back(std::move(reports_.front()));
    reports_.pop_front();
  }
  ++batches_;
  return batch;
}

std::vector<DeviceChange> SimulatedHid::take_device_changes() {
  std::lock_guard lock(mutex_);
  return std::exchange(changes_, {});
}

void SimulatedHid::post(std::uint32_t message) {
  std::lock_guard lock(mutex_);
  posts_.push_back(message);
  changed_.notify_all();
}

std::vector<std::uint32_t> SimulatedHid::take_posts() {
  std::lock_guard lock(mutex_);
  return std::exchange(posts_, {});
}

}  // namespace quorin::input::hid
