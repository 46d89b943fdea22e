#include "platform/gpu_sched/recording_backend.h"

namespace quorin::gpu_sched {

void RecordingBackend::set_adapter(DeviceId device, Adapter adapter) {
  std::lock_guard lock(mutex_);
  adapters_[device] = adapter;
}

void RecordingBackend::set_class(std::uint32_t current) {
  std::lock_guard lock(mutex_);
  current_ = current;
}

void RecordingBackend::refuse_class(std::uint32_t scheduling_class, KernelStatus status) {
  std::lock_guard lock(mutex_);
  refused_classes_[scheduling_class] = status;
}

void RecordingBackend::refuse_reading(KernelStatus status) {
  std::lock_guard lock(mutex_);
  reading_refusal_ = status;
}

void RecordingBackend::refuse_thread_priority(KernelStatus status) {
  std::lock_guard lock(mutex_);
  thread_refusal_ = status;
}

std::uint32_t RecordingBackend::current_class() const {
  std::lock_guard lock(mutex_);
  return current_;
}

RecordingBackend::Calls RecordingBackend::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void RecordingBackend::drop_process_classes() {
  std::lock_guard lock(mutex_);
  process_classes_ = false;
}

bool RecordingBackend::has_process_classes() {
  std::lock_guard lock(mutex_);
  return process_classes_;
}

std::optional<Adapter> RecordingBackend::adapter_of(DeviceId device) {
  std::lock_guard lock(mutex_);
  auto found = adapters_.find(device);
  if (found == adapters_.end()) return std::nullopt;
  return found->second;
}

std::expected<std::uint32_t, KernelStatus> RecordingBackend::process_class() {
  std::lock_guard lock(mutex_);
  if (reading_refusal_ != 0) return std::unexpected(reading_refusal_);
  return current_;
}

std::expected<void, KernelStatus> RecordingBackend::set_process_class(std::uint32_t scheduling_class) {
  std::lock_guard lock(mutex_);
  calls_.set_classes.push_back(scheduling_class);
  if (auto refused = refused_classes_.find(scheduling_class); refused != refused_classes_.end())
    return std::unexpected(refused->second);
  current_ = scheduling_class;
  return {};
}

std::expected<void, KernelStatus> RecordingBackend::set_device_thread_priority(DeviceId device, int priority) {
  std::lock_guard lock(mutex_);
  calls_.thread_priorities.emplace_back(device, priority);
  if (thread_refusal_ != 0) return std::unexpected(thread_refusal_);
  return {};
}

}  // namespace quorin::gpu_sched
