#pragma once
// A process held open by its pidfd: its creation time (from /proc) and whether it has ended. A
// reused pid is a different process: the pidfd keeps naming the one that was opened.
#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace quorin::desktop {

inline constexpr char kProcessUnavailable[] = "процесс звука недоступен";
inline constexpr char kOwnerUnavailable[] = "владелец звука недоступен";
inline constexpr char kProcessEnded[] = "процесс звука завершён";

class Process {
 public:
  Process(int pidfd, std::uint64_t start_ticks, std::uint32_t pid);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool ended() const;
  std::uint64_t start_ticks() const { return start_ticks_; }
  std::uint32_t pid() const { return pid_; }

 private:
  int pidfd_;
  std::uint64_t start_ticks_;
  std::uint32_t pid_;
};

// A process's start time in clock ticks since boot (field 22 of /proc/<pid>/stat); none when unreadable.
std::optional<std::uint64_t> start_ticks(std::uint32_t pid);

// Opens a running process: pid 0 or an open failure, an unreadable start time, or an ended process
// are refused with the texts above.
std::expected<std::shared_ptr<Process>, std::string> probe_process(std::uint32_t pid);

}  // namespace quorin::desktop
