#include "platform/gpu_sched/gpu_priority.h"

#include <string>
#include <utility>
#include <vector>

#include "base/log.h"

namespace quorin::gpu_priority {
namespace {

constexpr std::string_view kLogTarget = "app_lib::gpu_priority";
constexpr std::uint32_t kIntel = 0x8086;
constexpr int kHighestThreadPriority = 7;

std::string hex(gpu_sched::KernelStatus status) { return fmt::format("{:#x}", status); }

std::string rendered(std::optional<bool> state) {
  if (!state) return "None";
  return *state ? "Some(true)" : "Some(false)";
}

std::string rendered(const std::expected<void, gpu_sched::KernelStatus>& result) {
  return result ? "Ok(())" : "Err(" + hex(result.error()) + ")";
}

std::string listed(const std::vector<std::uint32_t>& classes) {
  std::string text = "[";
  for (std::size_t i = 0; i < classes.size(); ++i) text += (i ? ", " : "") + std::to_string(classes[i]);
  return text + "]";
}

}  // namespace

GpuPriorityLease GpuPriority::raise(gpu_sched::DeviceId device) {
  auto adapter = backend_.adapter_of(device);
  if (!adapter) return {};
  auto log = log::to(kLogTarget);
  std::lock_guard lock(mutex_);
  hardware_scheduling_ = adapter->hardware_scheduling.value_or(false);
  if (!backend_.has_process_classes()) {
    if (!std::exchange(told_no_classes_, true))
      log->info(
          "[показ] очередь видеокарты не поднимается: в этой системе у процесса нет приоритета видеокарты, "
          "захват идёт с обычным");
    return {};
  }
  if (adapter->vendor_id == kIntel) {
    log->info("[показ] очередь видеокарты не поднята: адаптер Intel");
    return {};
  }
  if (raise_count_ == 0) {
    const std::vector<std::uint32_t> candidates =
        realtime_ban_ ? std::vector<std::uint32_t>{gpu_sched::kHigh}
                      : std::vector<std::uint32_t>{gpu_sched::kRealtime, gpu_sched::kHigh};
    gpu_sched::KernelStatus last = 0;
    bool set = false;
    for (auto candidate : candidates) {
      auto before = backend_.process_class();
      auto changed = backend_.set_process_class(candidate);
      if (!changed) {
        last = changed.error();
        continue;
      }
      current_class_ = candidate;
      saved_class_ = before.value_or(gpu_sched::kNormal);
      set = true;
      break;
    }
    if (!set) {
      log->warn(
          "[показ] очередь видеокарты не поднята: классы {} отклонены системой ({}); рядом с игрой показ "
          "будет ждать карту",
          listed(candidates), hex(last));
      return {};
    }
  }
  ++raise_count_;
  auto thread = backend_.set_device_thread_priority(device, kHighestThreadPriority);
  log->info("[показ] очередь видеокарты: класс {}, аппаратный планировщик {}, поток прибора {}", current_class_,
            rendered(adapter->hardware_scheduling), rendered(thread));
  return {true, current_class_};
}

void GpuPriority::restore(const GpuPriorityLease& lease) {
  if (!lease.raised) return;
  std::lock_guard lock(mutex_);
  const auto previous = raise_count_;
  raise_count_ = previous == 0 ? 0 : previous - 1;
  if (previous > 1) return;
  if (auto back = backend_.set_process_class(saved_class_); !back) {
    log::to(kLogTarget)
        ->warn("[показ] очередь видеокарты не возвращена на класс {} ({})", saved_class_, hex(back.error()));
  }
}

void GpuPriority::device_reset(const GpuPriorityLease& lease) {
  std::lock_guard lock(mutex_);
  if (lease.scheduling_class != gpu_sched::kRealtime || !hardware_scheduling_ || realtime_ban_) return;
  realtime_ban_ = true;
  log::to(kLogTarget)
      ->warn(
          "[показ] видеокарта сброшена под классом реального времени при аппаратном планировщике — до перезапуска "
          "приложения прошу только высокий");
}

bool GpuPriority::realtime_banned() const {
  std::lock_guard lock(mutex_);
  return realtime_ban_;
}

GpuPriority& process() {
  static GpuPriority instance(gpu_sched::system_backend());
  return instance;
}

GpuPriorityLease raise_gpu_priority(gpu_sched::DeviceId device) { return process().raise(device); }

void restore_gpu_priority(const GpuPriorityLease& lease) { process().restore(lease); }

}  // namespace quorin::gpu_priority
