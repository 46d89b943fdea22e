#pragma once
// A real child process that does nothing until it is killed, for tests about process trees.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

namespace test_support {

class PausedChild {
 public:
  PausedChild() : pid_(fork()) {
    if (pid_ == 0) {
      pause();
      _exit(0);
    }
  }
  ~PausedChild() { end(); }
  PausedChild(const PausedChild&) = delete;
  PausedChild& operator=(const PausedChild&) = delete;
  void end() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  std::uint32_t pid() const { return static_cast<std::uint32_t>(pid_); }

 private:
  pid_t pid_;
};

}  // namespace test_support
