// Raised and real-time scheduling of the calling thread: a lower niceness among ordinary threads,
// and round-robin real-time scheduling for the life of a registration, which puts the thread back
// under its previous policy when it ends. Refusals come back with the system's reason.
#pragma once

#include <pthread.h>

#include <expected>
#include <string>

namespace quorin::rt_sched {

struct Error {
  int code = 0;
  // The system's message followed by the code in hexadecimal: "Operation not permitted (0x1)".
  std::string text;
};

// The calling thread's niceness goes 10 lower (never below the highest priority).
std::expected<void, Error> raise_thread_priority();

enum class Task { Audio, ProAudio };

class Registration {
 public:
  Registration(Registration&& other) noexcept;
  Registration& operator=(Registration&& other) noexcept;
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  ~Registration();

  Task task() const { return task_; }
  // The real-time priority within the task: 5 steps a level around its base, level -2 to 2
  // (0 normal, 2 critical).
  std::expected<void, Error> set_level(int level);

 private:
  friend std::expected<Registration, Error> join_task(Task task);
  Registration(Task task, pthread_t thread, int previous_policy, int previous_priority);
  void revert() noexcept;

  Task task_;
  pthread_t thread_;
  int previous_policy_;
  int previous_priority_;
  bool active_ = true;
};

// Round-robin real-time scheduling of the calling thread; refused without the right to it.
std::expected<Registration, Error> join_task(Task task);

// The real-time priority a task starts at on this machine's scale.
int base_priority(Task task);

}  // namespace quorin::rt_sched
