#include "src/downloads/downloads_folder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>

extern char** environ;

namespace quorin::downloads {

namespace {

constexpr auto answer_limit = std::chrono::seconds(5);

// What `xdg-user-dir DOWNLOAD` prints, when it runs and ends well within the limit.
std::optional<std::string> ask_desktop() {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  char program[] = "xdg-user-dir";
  char kind[] = "DOWNLOAD";
  char* argv[] = {program, kind, nullptr};
  pid_t child = 0;
  const int spawned = ::posix_spawnp(&child, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    return std::nullopt;
  }
  std::string output;
  bool complete = false;
  const auto deadline = std::chrono::steady_clock::now() + answer_limit;
  while (output.size() < 65'536) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{pipe_fds[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t got = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      complete = got == 0;
      break;
    }
    output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_fds[0]);
  if (!complete) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}

std::filesystem::path normal(const std::filesystem::path& folder) {
  auto path = folder.lexically_normal();
  if (!path.has_filename() && path != path.root_path()) path = path.parent_path();
  return path;
}

}  // namespace

std::expected<std::filesystem::path, std::string> downloads_folder() {
  const char* home_value = std::getenv("HOME");
  const std::filesystem::path home = home_value ? home_value : "";
  // The tool answers the home folder itself when the desktop names no Downloads folder.
  if (auto answer = ask_desktop(); answer && !answer->empty()) {
    std::filesystem::path folder(*answer);
    if (folder.is_absolute() && normal(folder) != normal(home)) return folder;
  }
  if (!home.is_absolute()) return std::unexpected("no home folder");
  return home / "Downloads";
}

}  // namespace quorin::downloads
