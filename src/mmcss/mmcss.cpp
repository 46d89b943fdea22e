#include "src/mmcss/mmcss.h"

#include <optional>

#include "platform/rt_sched/rt_sched.h"
#include "base/log.h"

namespace quorin::mmcss {
namespace {

constexpr std::string_view kLogTarget = "app_lib::mmcss::imp";

std::string_view task_name(MmcssTask task) { return task == MmcssTask::ProAudio ? "ProAudio" : "Audio"; }
std::string_view priority_name(MmcssPriority priority) {
  return priority == MmcssPriority::Critical ? "Critical" : "Normal";
}

// The thread's registration; its destruction at thread exit puts the thread's scheduling back.
struct Slot {
  std::optional<quorin::rt_sched::Registration> registration;
};

thread_local bool registered = false;
thread_local Slot slot;

}  // namespace

void register_mmcss_thread(MmcssTask task, MmcssPriority priority, std::string_view name) {
  if (std::exchange(registered, true)) return;
  auto log = quorin::log::to(kLogTarget);
  if (auto raised = quorin::rt_sched::raise_thread_priority(); !raised) {
    log->warn("[mmcss] {}: свой приоритет не поднят ({})", name, raised.error().text);
  }
  auto joined = quorin::rt_sched::join_task(task == MmcssTask::ProAudio ? quorin::rt_sched::Task::ProAudio
                                                                        : quorin::rt_sched::Task::Audio);
  if (!joined) {
    log->warn("[mmcss] {}: остаётся обычного приоритета ({})", name, joined.error().text);
    return;
  }
  if (auto level = joined->set_level(priority == MmcssPriority::Critical ? 2 : 0); !level) {
    log->warn("[mmcss] {}: задача {} без уровня {} ({})", name, task_name(task), priority_name(priority),
              level.error().text);
  }
  slot.registration = std::move(*joined);
  log->info("[mmcss] {}: {}/{}", name, task_name(task), priority_name(priority));
}

}  // namespace quorin::mmcss
