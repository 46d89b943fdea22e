#include "platform/desktop/process.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace quorin::desktop {

namespace {

// Field 22 of /proc/<pid>/stat, after the parenthesised command name (which may hold spaces).
std::expected<std::uint64_t, bool> start_ticks_of(std::uint32_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return std::unexpected(false);
  const auto close = line.rfind(')');
  if (close == std::string::npos) return std::unexpected(false);
  std::istringstream rest(line.substr(close + 1));
  std::string field;
  for (int i = 3; i <= 22; ++i) {
    if (!(rest >> field)) return std::unexpected(false);
  }
  try {
    return std::stoull(field);
  } catch (...) {
    return std::unexpected(false);
  }
}

}  // namespace

std::optional<std::uint64_t> start_ticks(std::uint32_t pid) {
  auto ticks = start_ticks_of(pid);
  if (!ticks) return std::nullopt;
  return *ticks;
}

Process::Process(int pidfd, std::uint64_t start_ticks, std::uint32_t pid)
    : pidfd_(pidfd), start_ticks_(start_ticks), pid_(pid) {}

Process::~Process() { ::close(pidfd_); }

bool Process::ended() const {
  pollfd entry{pidfd_, POLLIN, 0};
  return ::poll(&entry, 1, 0) != 0;
}

std::expected<std::shared_ptr<Process>, std::string> probe_process(std::uint32_t pid) {
  if (pid == 0) return std::unexpected(kProcessUnavailable);
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  if (fd < 0) return std::unexpected(kProcessUnavailable);
  auto ticks = start_ticks_of(pid);
  auto process = std::make_shared<Process>(fd, ticks.value_or(0), pid);
  if (!ticks) return std::unexpected(kOwnerUnavailable);
  if (process->ended()) return std::unexpected(kProcessEnded);
  return process;
}

}  // namespace quorin::desktop
