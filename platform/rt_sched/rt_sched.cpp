#include "platform/rt_sched/rt_sched.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <utility>

namespace quorin::rt_sched {
namespace {

Error error_of(int code) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(code));
  return Error{code, std::string(std::strerror(code)) + " (0x" + hex + ")"};
}

}  // namespace

std::expected<void, Error> raise_thread_priority() {
  // Niceness is per thread on Linux when addressed by the thread id.
  const auto tid = static_cast<id_t>(gettid());
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, tid);
  if (current == -1 && errno != 0) return std::unexpected(error_of(errno));
  const int wanted = current - 10 < -20 ? -20 : current - 10;
  if (setpriority(PRIO_PROCESS, tid, wanted) != 0) return std::unexpected(error_of(errno));
  return {};
}

int base_priority(Task task) { return task == Task::ProAudio ? 20 : 10; }

std::expected<Registration, Error> join_task(Task task) {
  int policy = 0;
  sched_param previous{};
  if (const int code = pthread_getschedparam(pthread_self(), &policy, &previous); code != 0) {
    return std::unexpected(error_of(code));
  }
  sched_param wanted{};
  wanted.sched_priority = base_priority(task);
  if (const int code = pthread_setschedparam(pthread_self(), SCHED_RR, &wanted); code != 0) {
    return std::unexpected(error_of(code));
  }
  return Registration(task, pthread_self(), policy, previous.sched_priority);
}

Registration::Registration(Task task, pthread_t thread, int previous_policy, int previous_priority)
    : task_(task), thread_(thread), previous_policy_(previous_policy), previous_priority_(previous_priority) {}

Registration::Registration(Registration&& other) noexcept
    : task_(other.task_),
      thread_(other.thread_),
      previous_policy_(other.previous_policy_),
      previous_priority_(other.previous_priority_),
      active_(std::exchange(other.active_, false)) {}

Registration& Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    revert();
    task_ = other.task_;
    thread_ = other.thread_;
    previous_policy_ = other.previous_policy_;
    previous_priority_ = other.previous_priority_;
    active_ = std::exchange(other.active_, false);
  }
  return *this;
}

Registration::~Registration() { revert(); }

void Registration::revert() noexcept {
  if (!std::exchange(active_, false)) return;
  sched_param previous{};
  previous.sched_priority = previous_priority_;
  // A failed revert leaves the thread real-time until it ends; nothing better can be done.
  pthread_setschedparam(thread_, previous_policy_, &previous);
}

std::expected<void, Error> Registration::set_level(int level) {
  if (level < -2 || level > 2) return std::unexpected(error_of(EINVAL));
  sched_param wanted{};
  wanted.sched_priority = base_priority(task_) + 5 * level;
  if (const int code = pthread_setschedparam(thread_, SCHED_RR, &wanted); code != 0) {
    return std::unexpected(error_of(code));
  }
  return {};
}

}  // namespace quorin::rt_sched
