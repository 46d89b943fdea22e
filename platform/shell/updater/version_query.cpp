/*
 * Runs a program with the version flag, collects its standard output through a pipe and returns
 * the first line without its newline. An alarm on the given clock kills the child's whole process
 * group at the limit, which also ends the blocking read. The child is reaped on each path once it
 * has started, and a late, failed or unterminated answer becomes an error text.
 */
#include "platform/shell/updater/version_query.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace quorin::updater {

namespace {

constexpr std::size_t kAnswerBytes = 256;

}  // namespace

std::expected<std::string, std::string> ask_version(const std::filesystem::path& program, Clock& clock,
                                                    Duration limit) {
  int out[2];
  // Close-on-exec keeps both ends out of programs started elsewhere; the copy that dup2 makes as
  // the child's standard output does not carry the flag.
  if (::pipe2(out, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group, so that a kill at the limit reaches whatever it started too.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  const std::string path = program.string();
  const std::string flag(kVersionFlag);
  char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(flag.c_str()), nullptr};
  pid_t child = 0;
  // posix_spawn returns the error number instead of setting errno, so the result is kept for the
  // message below.
  const int spawned = ::posix_spawn(&child, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return std::unexpected("cannot start " + path + ": " + std::strerror(spawned));
  }

  std::atomic<bool> late{false};
  // The flag is set before the kill, so once the killed child is seen to end, late already tells
  // why.
  auto alarm = clock.alarm(clock.now() + limit, [&late, child] {
    late = true;
    ::kill(-child, SIGKILL);
  });
  std::string answer;
  char buffer[kAnswerBytes];
  for (;;) {
    // End of file comes only when every copy of the write end is closed, which is why the parent
    // closed its own. A descendant holding one keeps this waiting until the alarm.
    const ssize_t got = ::read(out[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // Reading goes on past the cap so that the child does not block on a full pipe. The text can
    // reach 255 + 256 = 511 bytes, which the size test below refuses.
    if (answer.size() < kAnswerBytes) answer.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(out[0]);
  // Waited for without reaping, so that the pid the alarm may still kill stays this child's.
  siginfo_t ended{};
  while (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  // Must precede the reaping below, after which the system may give the pid to another process.
  alarm.reset();
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Tested first, because a killed child also fails the exit test and would get the less exact
  // message.
  if (late) return std::unexpected(path + " did not answer its version in time");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::unexpected(path + " failed to answer its version");
  // "1.4.0" with a newline gives "1.4.0"; without one the answer may be cut off and is refused.
  const auto line_end = answer.find('\n');
  if (line_end == std::string::npos || answer.size() > kAnswerBytes) return std::unexpected(path + ": no version line");
  return answer.substr(0, line_end);
}

}  // namespace quorin::updater
